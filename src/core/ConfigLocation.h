#pragma once
// Where the program and fidelos-cli find Config.db: in the configuration folder of AppContext (beside the
// executable of a build or portable folder, in the user's own folder when installed). An installed program
// comes with an empty Config.db that its first start copies into the user's folder.

#include <QString>

namespace ConfigLocation {

// Config.db in the configuration folder.
QString configDbPath();

// configDbPath(), after the first start of an installed program in the user's folder: the folder is made,
// owner-only, and receives a copy of the delivered Config.db, writable by its owner only. Nothing is copied
// in a build or portable folder, nor in a folder the user chose (fidelos-cli --config): a missing Config.db
// there is a mistake to report, not to paper over. Throws EInOutError when the copy cannot be made.
QString preparedConfigDbPath();

}  // namespace ConfigLocation
