// The menus built from a fixture SYSFILE and MASSOT: reference-book groups, journals,
// calculations and reports with one level of groups, "пусто", the access test, the level-3
// hiding, toolbar buttons only with an icon, and the look copied into the items.
#include "base_fixture.h"

#include "app/menu_model.h"

#include <QDir>
#include <QFile>

using namespace apptest;
using namespace app;

namespace {

MenuNode item(MenuItemKind kind, const QString &name, const QString &caption, int tag)
{
    MenuNode n;
    n.kind = kind;
    n.name = name;
    n.caption = caption;
    n.tag = tag;
    return n;
}

MenuNode book(int rec, const char *caption)
{
    return item(MenuItemKind::ReferenceBook, QStringLiteral("mitSpr%1").arg(rec),
                QString::fromUtf8(caption), rec);
}

MenuNode journal(int rec, const char *caption)
{
    return item(MenuItemKind::Journal, QStringLiteral("mitDoc%1").arg(rec),
                QString::fromUtf8(caption), rec);
}

MenuNode report(const char *prefix, int number, const char *caption, int rec)
{
    return item(MenuItemKind::Report, QString::fromLatin1(prefix) + QString::number(number),
                QString::fromUtf8(caption), rec);
}

MenuNode group(const char *prefix, int number, const char *caption, int rec,
               std::vector<MenuNode> children)
{
    MenuNode n = report(prefix, number, caption, rec);
    n.kind = MenuItemKind::Submenu;
    n.children = std::move(children);
    return n;
}

MenuNode emptyItem()
{
    MenuNode n = item(MenuItemKind::Empty, {}, QStringLiteral("пусто"), 0);
    n.enabled = false;
    return n;
}

std::string describe(const std::vector<MenuNode> &nodes, int depth = 0)
{
    std::string out;
    for (const MenuNode &n : nodes) {
        out += std::string(size_t(depth) * 2, ' ') + n.name.toStdString() + " '" +
               n.caption.toStdString() + "' tag " + std::to_string(n.tag) +
               (n.enabled ? "" : " disabled") +
               (n.iconPath.isEmpty() ? "" : " icon " + n.iconPath.toStdString()) + "\n";
        out += describe(n.children, depth + 1);
    }
    return out;
}

class MenuModelTest : public BaseTest
{
protected:
    void SetUp() override
    {
        // Beside the pictures the base comes with; the rows name the folder in lower case.
        QDir(qpath()).mkpath(QStringLiteral("Ico"));
        for (const char *icon : {"Ico/list.bmp", "Ico/pay.bmp", "Ico/only.bmp"}) {
            QFile f(qpath() + QLatin1Char('/') + QString::fromLatin1(icon));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("BM");
        }
        // SYSFILE has 16 rows; these are 17 .. 21.
        const std::vector<std::map<std::string, std::string>> books{
            {{"NAME", "Банки"}, {"TYPE", "enu"}, {"GROUP", "основные"}, {"SHOW_MENU", "T"}},
            {{"NAME", "Валюты"}, {"TYPE", "ENU"}, {"SHOW_MENU", "T"}},
            {{"NAME", "Скрытый"}, {"TYPE", "ENU"}, {"GROUP", "Основные"}, {"SHOW_MENU", "F"}},
            {{"NAME", "Только бухгалтер"},
             {"TYPE", "ENU"},
             {"GROUP", "Кадры"},
             {"SHOW_MENU", "T"},
             {"ACC", "0100"}},
            {{"NAME", "Журнал приема"}, {"TYPE", "JUR"}, {"NUM", "2"}, {"SHOW_MENU", "T"}},
        };
        for (const auto &row : books)
            appendRow(QStringLiteral("SYSFILE"), row);

        // MASSOT keeps the base's three algorithms 1 .. 3 (its reports go); these are 4 .. 17.
        keepBaseAlgorithmsOnly();
        const std::vector<std::map<std::string, std::string>> rows{
            {{"ID", "OT"},
             {"ID_OT", "SR"},
             {"NO_OT", "10"},
             {"NPP", "1"},
             {"NAMEOT", "Расчетный листок"},
             {"MAIN_MENU", "T"},
             {"SPEED", "T"},
             {"ZAG", "MaskIco=\"ICO\\LIST.BMP\";"},
             {"BOLD_MENU", "T"},
             {"STYLE_MENU", "1010"},
             {"SIZE_MENU", "11"},
             {"SRIFT_MENU", "DejaVu Serif"},
             {"COLOR_MENU", "255"},
             {"SHOW_ICO", "T"}}, // 4
            {{"ID", "OT"},
             {"ID_OT", "GRU"},
             {"NO_OT", "20"},
             {"NPP", "2"},
             {"NAMEOT", "Ведомости"},
             {"MAIN_MENU", "T"}}, // 5
            {{"ID", "OT"},
             {"ID_OT", "DOC"},
             {"ID_GR", "20"},
             {"NO_OT", "21"},
             {"NPP", "3"},
             {"NAMEOT", "Платежная ведомость"},
             {"MAIN_MENU", "T"},
             {"ZAG", "MaskIco=\"ico\\pay.bmp\";"}}, // 6
            {{"ID", "OT"},
             {"ID_OT", "SUM"},
             {"ID_GR", "20"},
             {"NO_OT", "22"},
             {"NPP", "4"},
             {"NAMEOT", "Свод для кадров"},
             {"MAIN_MENU", "T"},
             {"ACC", "0010"}}, // 7
            {{"ID", "OT"},
             {"ID_OT", "GRU"},
             {"ID_GR", "20"},
             {"NO_OT", "23"},
             {"NPP", "5"},
             {"NAMEOT", "Вложенная группа"},
             {"MAIN_MENU", "T"}}, // 8
            {{"ID", "OT"},
             {"ID_OT", "GRU"},
             {"NO_OT", "30"},
             {"NPP", "6"},
             {"NAMEOT", "Пустая группа"},
             {"MAIN_MENU", "T"}}, // 9
            {{"ID", "OT"},
             {"ID_OT", "SR"},
             {"NO_OT", "40"},
             {"NPP", "7"},
             {"NAMEOT", "Только кнопка"},
             {"MAIN_MENU", "F"},
             {"SPEED", "T"},
             {"LINEBEFOR", "T"},
             {"ZAG", "MaskIco=\"ico\\only.bmp\";"}}, // 10
            {{"ID", "OT"},
             {"ID_OT", "SR"},
             {"NO_OT", "50"},
             {"NPP", "8"},
             {"NAMEOT", "Без иконки"},
             {"MAIN_MENU", "T"},
             {"SPEED", "T"},
             {"ZAG", "MaskIco=\"ico\\missing.bmp\";"}}, // 11
            {{"ID", "OT"},
             {"ID_OT", "XYZ"},
             {"NO_OT", "60"},
             {"NPP", "9"},
             {"NAMEOT", "Чужой вид"},
             {"MAIN_MENU", "T"}}, // 12
            {{"ID", "OT"},
             {"ID_OT", "SR"},
             {"NO_OT", "70"},
             {"NPP", "10"},
             {"NAMEOT", "-"},
             {"MAIN_MENU", "T"}}, // 13
            {{"ID", "RAS"},
             {"ID_OT", "GRU"},
             {"NO_OT", "100"},
             {"NPP", "10"},
             {"NAMEOT", "Отпускные"},
             {"MAIN_MENU", "T"}}, // 14
            {{"ID", "RAS"},
             {"ID_OT", "RAS"},
             {"ID_GR", "100"},
             {"NO_OT", "101"},
             {"NPP", "11"},
             {"NAMEOT", "Отпуск по графику"},
             {"MAIN_MENU", "T"}}, // 15
            {{"ID", "RAS"},
             {"ID_OT", "RAS"},
             {"ID_GR", "100"},
             {"NO_OT", "102"},
             {"NPP", "12"},
             {"NAMEOT", "Отпуск для админов"},
             {"MAIN_MENU", "T"},
             {"ACC", "1000"}}, // 16
            {{"ID", "RAS"},
             {"ID_OT", "SR"},
             {"NO_OT", "110"},
             {"NPP", "13"},
             {"NAMEOT", "Только админам"},
             {"MAIN_MENU", "T"},
             {"ACC", "1000"}}, // 17
        };
        for (const auto &row : rows)
            appendRow(QStringLiteral("MASSOT"), row);
    }

    void keepBaseAlgorithmsOnly()
    {
        xbase::OpenOptions o;
        o.path = file("DBF/MASSOT.dbf").string();
        o.exclusive = true;
        auto t = env.open(o);
        for (t->goTop(); !t->eof(); t->skip())
            if (t->text(t->fieldIndex("ID")).rfind("RAS", 0) != 0)
                t->remove();
        t->pack();
        ASSERT_EQ(t->recCount(), 3u);
        t->close();
    }

    MenuModel build(const data::UserInfo &user)
    {
        const std::vector<SysfileRow> sys = ReadSysfileRows(open(dm.TableSys, "SYSFILE", "sys1"));
        const std::vector<MassotRow> massot = ReadMassotRows(open(dm.TableOt, "MASSOT", "Ot1"));
        return BuildMenuModel(sys, massot, user, BaseIconLocator(qpath()));
    }

    QString icon(const char *relative) const
    {
        return qpath() + QLatin1Char('/') + QString::fromLatin1(relative);
    }
};

data::UserInfo accountant(const char *flags = "11111111110111111")
{
    data::UserInfo u;
    u.UserLevel = QStringLiteral("2");
    u.rights = data::ParseRights(QString::fromLatin1(flags));
    return u;
}

TEST_F(MenuModelTest, AccountantGetsTheExpectedTree)
{
    const MenuModel m = build(accountant());

    EXPECT_EQ(describe(m.mainBooks),
              describe({book(17, "Банки"), book(5, "Подразделения")})); // sys1: by name
    EXPECT_EQ(describe(m.classifierBooks), describe({book(7, "Статьи затрат")}));
    EXPECT_EQ(describe(m.hrBooks), describe({book(6, "Должности")}));
    EXPECT_EQ(describe(m.otherBooks), describe({book(18, "Валюты"), book(20, "Только бухгалтер")}));
    EXPECT_EQ(describe(m.journals),
              describe({journal(9, "Больничные листы"), journal(21, "Журнал приема")}));

    ASSERT_TRUE(m.calculationVisible);
    // The base's own algorithms come with their pictures.
    MenuNode mainCalc = report("mitRf", 1, "Основной расчет зарплаты", 1);
    mainCalc.iconPath = icon("Ico/calc.bmp");
    MenuNode advance = report("mitRf", 3, "Аванс", 3);
    advance.iconPath = icon("Ico/avans.bmp");
    EXPECT_EQ(describe(m.calculation),
              describe({mainCalc, advance,
                        group("mitRf", 14, "Отпускные", 14,
                              {report("mitOt", 101, "Отпуск по графику", 15)})}));

    MenuNode pay = report("mitOt", 21, "Платежная ведомость", 6);
    pay.iconPath = icon("Ico/pay.bmp");
    MenuNode separator = report("mitOt", 70, "-", 13);
    separator.kind = MenuItemKind::Separator;
    const std::vector<MenuNode> reports{
        report("mitOt", 10, "Расчетный листок", 4), // no picture at the top level
        group("mitOt", 20, "Ведомости", 5, {pay}),
        group("mitOt", 30, "Пустая группа", 9, {emptyItem()}),
        report("mitOt", 50, "Без иконки", 11),
        separator,
    };
    EXPECT_EQ(describe(m.reports), describe(reports));
    ASSERT_EQ(m.reports.size(), reports.size());
    EXPECT_EQ(m.reports[3].kind, MenuItemKind::Report);
    EXPECT_EQ(m.reports[4].kind, MenuItemKind::Separator);
    EXPECT_EQ(m.reports[2].children[0].kind, MenuItemKind::Empty);

    // The look travels with the item.
    ItemLook look;
    look.showIcon = true;
    look.ownFont = true;
    look.bold = true;
    look.underline = true;
    look.size = 11;
    look.fontName = QStringLiteral("DejaVu Serif");
    look.color = 255;
    EXPECT_EQ(m.reports[0].look, look);

    // Buttons only for rows with an existing icon; the menu flags do not matter.
    ToolbarButtonModel sheet{QStringLiteral("SpeedOt4"), 4,     QStringLiteral("Расчетный листок"),
                             icon("Ico/list.bmp"),       false, false};
    ToolbarButtonModel only{QStringLiteral("SpeedOt10"), 10,   QStringLiteral("Только кнопка"),
                            icon("Ico/only.bmp"),        true, false};
    EXPECT_EQ(m.toolbar, (std::vector<ToolbarButtonModel>{sheet, only}));
}

TEST_F(MenuModelTest, LevelsAndRightsChangeWhatIsBuilt)
{
    // An administrator sees the algorithms only administrators may run.
    data::UserInfo admin;
    admin.UserLevel = QStringLiteral("1");
    MenuModel m = build(admin);
    ASSERT_EQ(m.calculation.size(), 4u);
    EXPECT_EQ(m.calculation[2].children.size(), 2u);
    EXPECT_EQ(m.calculation[3].caption, QStringLiteral("Только админам"));
    EXPECT_TRUE(m.otherBooks.size() == 1u); // "Только бухгалтер" is not his

    // The HR clerk never gets "Расчет", whatever his rights; his own report shows in its group.
    data::UserInfo clerk;
    clerk.UserLevel = QStringLiteral("3");
    m = build(clerk);
    EXPECT_FALSE(m.calculationVisible);
    EXPECT_TRUE(m.calculation.empty());
    ASSERT_EQ(m.reports[1].children.size(), 2u);
    EXPECT_EQ(m.reports[1].children[1].caption, QStringLiteral("Свод для кадров"));

    // Without right 15 nobody gets it; an accountant with the HR right passes every access
    // string.
    m = build(accountant("11111111111111011"));
    EXPECT_FALSE(m.calculationVisible);
    EXPECT_EQ(m.reports[1].children.size(), 2u);
    EXPECT_EQ(m.otherBooks.size(), 2u);
}

} // namespace
