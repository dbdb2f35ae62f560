// How long the form designer takes to load a description of 100 elements from FORMS into its
// model and to save it back into the operator's row, without a window (target: under 20 ms
// together), and to build the design surface of that description offscreen (target: under
// 0.2 s).
//   form_designer_bench [--benchmark_repetitions=5]
#include "lists/designer/design_surface.h"
#include "lists/forms/design_model.h"
#include "lists/forms/form_designer_store.h"

#include "common/messenger.h"
#include "data/forms_store.h"
#include "data/user_info.h"
#include "workstation.h"

#include "../../tests/data/base_copies.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// 4 pages, a panel on each, and labels with their field edits, check boxes and buttons up to
// 100 lines, with a script on every button.
QString description()
{
    QStringList lines = {QStringLiteral("Type=Form, Top=120, Left=200, Height=480, Width=664, "
                                        "Size=8, Font=MS Sans Serif, Color=-16777201, "
                                        "ColorText=-16777208;")};
    for (int p = 0; p < 4; ++p) {
        lines << QStringLiteral("Type=List, Name=P%1 ,Caption=\"Страница %1\";").arg(p);
        lines << QStringLiteral("Type=Panel, Name=PANEL%1 ,Caption=\"Группа %1\",Parent=P%1 ,"
                                "Top=8 ,Left=8 ,Height=400,Width=620 ,TabOrder=0,Font=, Size=, , "
                                "Color= , ColorText=, Align=0;")
                     .arg(p);
    }
    for (int i = 0; lines.size() < 94; ++i) {
        const QString parent = QStringLiteral("PANEL%1").arg(i % 4);
        const int top = 16 + 32 * (i / 4 % 12);
        lines << QStringLiteral("Type=Label, Name=L_F%1 ,Caption=\"Поле номер %1\",Parent=%2 ,"
                                "Top=%3 ,Left=16 ,Height=24,Width=168 ,Font=, Size=, Color= , "
                                "ColorText=;")
                     .arg(i)
                     .arg(parent)
                     .arg(top);
        lines << QStringLiteral("Type=MaskEdit, Name=F%1 ,Parent=%2 ,Init=\"\" ,Top=%3 ,Left=192 "
                                ",Height=24,Width=240 ,ReadOnly=false,UseSprav=false,Sprav=\"\","
                                "ButtonSprav=\"\",EditMask=\"\",TabOrder=%1,,Hint=\"\",KLADR=\"\","
                                "Items=\"\",AsItems=false,DropDownCount=0,Font=, Size=, Color= , "
                                "ColorText=;")
                     .arg(i)
                     .arg(parent)
                     .arg(top);
    }
    for (int b = 1; lines.size() < 100; ++b)
        lines << QStringLiteral("Type=BitBtn, Name=BITBTN%1 ,Caption=\"Кнопка %1\",Top=440 ,"
                                "Left=%2 ,Height=24,Width=88 ,Size=8 ,TabOrder=%1, Hint=\"\","
                                "ActionReport=\"\",Font=,  , ColorText=;\r\n<OnClick>\r\n"
                                "x = %1\r\n</OnClick>")
                     .arg(b)
                     .arg(8 + 96 * b);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

struct Base
{
    Base()
    {
        user.UserId = 1;
        data::FormsStore(ws.dm, user)
            .writeMemo({QStringLiteral("SR"), {}, 0}, data::FormsMemo::Form, description());
    }

    testbase::GeneratedBase folder{"designer_bench_", testbase::writeDemoBase};
    payrollbench::Workstation ws{folder.path()};
    data::UserInfo user;
};

void BM_LoadAndSaveDescription(benchmark::State &state)
{
    Base base;
    for (auto _ : state) {
        lists::DesignModel m;
        m.kind = QStringLiteral("SR");
        m.oper = 1;
        data::FormsStore store(base.ws.dm, base.user);
        QStringList problems;
        const bool loaded = lists::LoadFormDesc(m, store, problems);
        const bool saved = lists::SaveFormDesc(m, store, base.ws.host.messages, nullptr, {});
        if (!loaded || !saved || m.recordsRead != 100)
            state.SkipWithError("the description did not load and save cleanly");
    }
}
BENCHMARK(BM_LoadAndSaveDescription)->Unit(benchmark::kMillisecond);

void BM_BuildDesignSurface(benchmark::State &state)
{
    lists::DesignModel m;
    m.build(description());
    common::RecordingMessenger messages;
    lists::FormDesigner designer(m, messages);
    for (auto _ : state) {
        lists::DesignSurface surface(designer);
        surface.rebuild();
        surface.show();
        QApplication::processEvents();
        if (m.controls.size() + m.pages.size() != 99 || !surface.element(QStringLiteral("F40")))
            state.SkipWithError("the surface does not show the description");
    }
}
BENCHMARK(BM_BuildDesignSurface)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runOffscreen(argc, argv);
}
