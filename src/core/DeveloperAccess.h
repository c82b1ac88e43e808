#pragma once
// The access code that opens the developer tools outside debug mode.

// Asks for the code with the masked input box ("Insert password" / "Insert code:") and answers whether it
// was confirmed and equals the setting DeveloperAccessCode exactly. With no code configured it asks
// nothing and answers false: an empty code never opens the tools.
bool CodigoDesarrolladorConfirmado();
