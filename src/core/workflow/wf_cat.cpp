/*
 * Spells each category as "WfCat." plus its name. The switch covers all four values, so the empty
 * return is reached only by a value cast from outside the enum.
 */
#include "core/workflow/wf_cat.h"

namespace velantis {

QString wfCatText(WfCat category)
{
    switch (category) {
    case WfCat::input:
        return QStringLiteral("WfCat.input");
    case WfCat::process:
        return QStringLiteral("WfCat.process");
    case WfCat::ai:
        return QStringLiteral("WfCat.ai");
    case WfCat::output:
        return QStringLiteral("WfCat.output");
    }
    return {};
}

} // namespace velantis
