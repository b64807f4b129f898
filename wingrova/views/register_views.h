// The table views of wingrova's views layer, registered by kind with the
// stand document (WinGrovaDocument::ViewMakers()). The program calls this
// once at start, before the first document; test fixtures call it too.
#pragma once

void RegisterWinGrovaViews();
