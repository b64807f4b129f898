// The dialogs of wingrova's dialogs layer, bound into the document's
// editor hooks (Editors(), document.h). The program calls this once at
// start, before the first document; test fixtures call it too. Each
// dialog family adds its binding line to RegisterWinGrovaDialogs().
#pragma once

void RegisterWinGrovaDialogs();
