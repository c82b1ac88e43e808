#pragma once
// The wait cursor for the length of a scope, shown only when the scope runs on the user-interface thread
// (the cursor's depth counter belongs to that thread).

#include "shell/nvkUtils.h"

class CursorEsperaPrincipal {
public:
    CursorEsperaPrincipal() : activo_(EsHiloPrincipal())
    {
        if (activo_)
            CursorEspera();
    }
    ~CursorEsperaPrincipal()
    {
        if (activo_)
            RestauraCursor();
    }
    CursorEsperaPrincipal(const CursorEsperaPrincipal &) = delete;
    CursorEsperaPrincipal &operator=(const CursorEsperaPrincipal &) = delete;

private:
    const bool activo_;
};
