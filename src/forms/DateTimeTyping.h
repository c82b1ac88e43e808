#pragma once
// Digits typed into a date or time editor where its section is already full ("14" of "14/03/2012", the
// caret put there by a click or the arrows) would make it too long, and the editor drops them: the typing
// would do nothing. With this, a digit typed into a full section starts that section afresh, as when Tab
// selects it.

class QDateTimeEdit;

// For the editor's life. Its display format gives each section a fixed width ("dd/MM/yyyy", "HH:mm:ss").
void AllowTypingAnywhere(QDateTimeEdit *Editor);
