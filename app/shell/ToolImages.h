#pragma once
// Tool-bar pictures the platform style has none of (cut, copy, paste, the
// layer commands, download), by their image index, drawn in code.
#include <QIcon>

QIcon ToolImage(int index);
