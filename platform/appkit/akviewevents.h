// The view events the two yield programs' documents (wingrova's stand
// document and bgrova's batch document) send their views through
// Document::NotifyViews (akdoc.h). One set of numbers for both: a view
// shared by them reads the same event the same way. Numbers only; the
// framework itself sends none of them.
#pragma once

enum : int {
    vnFontChanged = 10001,
    vnDisplayChanged = 10002,
    vnTitleChanged = 10003,
    vnTablesChanged = 10004,
    vnTableSpecsChanged = 10005,
    vnIsViewKind = 10006,
    vnIsNotViewKind = 10007,
};
