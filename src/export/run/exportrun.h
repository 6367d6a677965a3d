#pragma once

// Hands the composer the export command, which its File > Export command and its inspector's
// Export button start (composer/mainwin.h); called once before the start-up.
void registerExportRun();
