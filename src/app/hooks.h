// The wiring of the house: every hook by which a lower layer tells an upper one
// something is installed here, once, before anything runs (the tests call it too).
#pragma once

void InstallHooks();
