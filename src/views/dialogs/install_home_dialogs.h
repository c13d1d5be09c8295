#pragma once

// Puts every service dialog the home screen can open in place (see HomeDialogs).
void installHomeDialogs();
