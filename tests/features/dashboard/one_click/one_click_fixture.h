#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <ostream>

#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/one_click/fake_one_click.h"
#include "features/dashboard/tools/banner/banner_tool.h"
#include "features/dashboard/tools/extract_clothing/extract_clothing_tool.h"
#include "features/dashboard/tools/food/food_tool.h"
#include "features/dashboard/tools/multi_angle/multi_angle_tool.h"

namespace velantis::test {

// A dashboard whose one-click tools are served by a FakeOneClick.
class OneClickFixture : public DashboardFixture {
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        fake.oneClick = oneClick.services();
    }

    // Bytes of exactly `size`, standing for an image.
    static QByteArray bytes(qsizetype size, char fill = 'x') { return QByteArray(size, fill); }

    FakeOneClick oneClick;
};

// What the table tests need to know of one tool.
struct OneClickCase {
    const char* name;
    QString type;       // deduction type
    QString generation; // the fake's name of the generation call
    qsizetype floor;
    QString floorMessage;
    std::optional<QString> galleryKind;
    int tab;
    std::function<void(DashboardScreenState&)> prepare; // gives the tool its inputs
    std::function<void(DashboardScreenState&)> run;
    std::function<QString(DashboardScreenState&)> status;
    std::function<std::optional<QByteArray>(DashboardScreenState&)> result;
    std::function<bool(DashboardScreenState&)> busy;
};

inline void PrintTo(const OneClickCase& tool, std::ostream* out)
{
    *out << tool.name;
}

} // namespace velantis::test
