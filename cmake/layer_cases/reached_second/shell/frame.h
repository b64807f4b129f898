#pragma once
// Listed as a source by win, whose folder is win/; no frame.cpp.
