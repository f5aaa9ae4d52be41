#pragma once

#include <QString>

namespace velantis {

// Palette section of a node type. The run engine counts process and ai nodes and shows the result of
// the first output node.
enum class WfCat {
    input,
    process,
    ai,
    output,
};

// "WfCat." followed by the value's name.
QString wfCatText(WfCat category);

} // namespace velantis
