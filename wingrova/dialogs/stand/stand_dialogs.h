// The stand input dialogs of the stand document, bound into Editors()
// (document.h): projectDesc (ProjectDescDialog), speciesInfo
// (SpeciesInfoDialog) and standSpec (StandSpecDialog), and the stand
// dialog's stem map (StemMapPlot) to the plotting client. The program calls
// RegisterStandDialogs() through RegisterWinGrovaDialogs() at start.
#pragma once

void RegisterStandDialogs();
