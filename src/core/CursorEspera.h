#pragma once
// The wait cursor. User-interface thread only, except the guard, which may be made on any thread.

#include "platform/MainThread.h"

// Wait cursor, nestable: the cursor shown before the first CursorEspera comes back at the matching last
// RestauraCursor. Both do nothing while the progress window exists.
void CursorEspera();
void RestauraCursor();

// The wait cursor for the length of a scope, shown only when the scope runs on the user-interface thread
// (the cursor's depth counter belongs to that thread).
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
