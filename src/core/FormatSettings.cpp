#include "core/FormatSettings.h"

#include <QLocale>

namespace FormatSettings {

void Install()
{
    // es_MX already groups thousands with "," and separates decimals with "."; the date and time
    // separators are fixed by the explicit formats above.
    QLocale locale(QLocale::Spanish, QLocale::Mexico);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(locale);
}

}  // namespace FormatSettings
