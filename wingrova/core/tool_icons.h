// The tool bar's pictures: small drawings of our own (a page of a table,
// a tree, planks, logs, a coin ...), one per command, drawn at 24 x 24 and
// 48 x 48 pixels so that they stay sharp on any screen.
#pragma once

#include <QIcon>

// The picture of a tool-bar command; a plain page for a command without one.
QIcon ToolIcon(int command);
