// The stand input dialogs of the stand document, bound into Editors()
// (document.h): projectDesc (ProjectDescDialog), speciesInfo
// (SpeciesInfoDialog) and standSpec (StandSpecDialog). The program calls
// RegisterStandDialogs() through RegisterWinGrovaDialogs() at start.
#pragma once

void RegisterStandDialogs();
