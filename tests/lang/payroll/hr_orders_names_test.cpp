// HR orders, staff units, the address check, names and the field information of work areas.
#include "../small_base_fixture.h"

#include "lang/payroll/hr_file_chooser.h"

namespace {

using smallbase::SmallBaseTest;

class HrFunctions : public SmallBaseTest
{
protected:
    // Record number of the order of that employee and kind dated on that day.
    int orderRec(int tn, const char *kind, const QDate &date)
    {
        xbase::OpenOptions o;
        o.path = file("DBF/KADRS").string();
        auto t = env.open(o);
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            if (int(t->number(t->fieldIndex("TN"))) == tn &&
                QString::fromStdString(t->text(t->fieldIndex("ID"))).trimmed() ==
                    QString::fromUtf8(kind) &&
                QDate::fromJulianDay(t->date(t->fieldIndex("DATP"))) == date)
                return int(r);
        }
        ADD_FAILURE() << "no order";
        return 0;
    }
    QString kdrKind() { return run("KDR.ID"); }
};

TEST_F(HrFunctions, OrdersOfTheEmployeeInDateOrder)
{
    const int hired = orderRec(7, "ПРИЕМ", QDate(2024, 2, 1));
    const int leave1 = orderRec(7, "ОТПУСК", QDate(2025, 7, 10));
    const int leave2 = orderRec(7, "ОТПУСК", QDate(2026, 3, 5));
    EXPECT_EQ(run("COUNTORDERTN()"), "3");
    EXPECT_EQ(run("GOTOORDERTN(1)"), QString::number(hired));
    EXPECT_EQ(kdrKind().trimmed(), "ПРИЕМ");
    EXPECT_EQ(run("GOTOORDERTN(3)"), QString::number(leave2));
    EXPECT_EQ(run("GOTOORDERTN(2)"), QString::number(leave1));
    EXPECT_EQ(run("GOTOORDERTN(4)"), "0");
    EXPECT_EQ(run("GOTOORDERTN(0)"), "0");
    standOn(8);
    EXPECT_EQ(run("КОЛИЧЕСТВОПРИКАЗОВПОТН()"), "1");
}

TEST_F(HrFunctions, OrdersUnderACompanyWideOrder)
{
    // KD6 is PARENT followed by the order number padded with zeros.
    EXPECT_EQ(run("COUNTORDER('П-12')"), "2");
    EXPECT_EQ(run("COUNTORDER('')"), "0");
    EXPECT_EQ(run("COUNTORDER('П-99')"), "0");
    EXPECT_EQ(run("GOTOORDER('П-12', 2)"),
              QString::number(orderRec(8, "ОТПУСК", QDate(2025, 7, 12))));
    EXPECT_EQ(run("KDR.TN"), "8");
    EXPECT_EQ(run("GOTOORDER('П-12', 3)"), "0");
}

TEST_F(HrFunctions, OrderWalksLeaveAProgramsWorkTableAlone)
{
    // The program's table lives in the first work table while the orders are walked.
    const langtest::Outcome o =
        outcome("X = CREATEDBF('OUT', 'out.dbf', 'N N(3)')\n"
                "X = COUNTORDERTN() + GOTOORDERTN(2)\n"
                "X = APPENDDBF('OUT') AND REPLACEDBF('OUT', 'N', COUNTORDERTN())\n"
                "RETURN OUT.N");
    ASSERT_TRUE(o.ran) << o.error.toStdString();
    EXPECT_EQ(o.value.toNumber(), 3);
    EXPECT_TRUE(dm->TableW1.filePath().endsWith(QStringLiteral("out.dbf")));
    EXPECT_EQ(dm->TableKadrs->recno(), uint32_t(orderRec(7, "ОТПУСК", QDate(2025, 7, 10))));
}

struct FindCase
{
    const char *program;
    int tn;
    const char *kind; // nullptr: not found
    QDate date;
};

TEST_F(HrFunctions, FindOrderByKindAndDates)
{
    const FindCase cases[] = {
        {"FINDKADRS('отпуск')", 7, "ОТПУСК", QDate(2025, 7, 10)},
        {"FINDKADRS('ОТПУСК', CTOD('01.01.2026'), CTOD('31.12.2026'))", 7, "ОТПУСК",
         QDate(2026, 3, 5)},
        {"FINDKADRS('ОТПУСК', CTOD('10.07.2025'))", 7, "ОТПУСК", QDate(2025, 7, 10)},
        {"FINDKADRS('ОТПУСК', CTOD('11.07.2025'))", 7, nullptr, {}},
        {"FINDKADRS('ПРИЕМ', CTOD('01.01.2025'), CTOD('31.12.2026'))", 7, nullptr, {}},
        {"FINDKADRS('УВОЛЬНЕНИЕ')", 7, nullptr, {}},
        {"FINDKADRS('ПРИЕМ')", 8, nullptr, {}},
    };
    for (const FindCase &c : cases) {
        standOn(c.tn);
        const int expected = c.kind ? orderRec(c.tn, c.kind, c.date) : 0;
        EXPECT_EQ(run(QString::fromUtf8(c.program)), QString::number(expected)) << c.program;
        if (c.kind)
            EXPECT_EQ(run("KDR.DATP"), c.date.toString(QStringLiteral("dd.MM.yyyy"))) << c.program;
    }
}

TEST_F(HrFunctions, FindOrderTakesTheOrderTheUserStartedFrom)
{
    const int leave2 = orderRec(7, "ОТПУСК", QDate(2026, 3, 5));
    dm->TableKadrs->goTo(uint32_t(leave2));
    dm->LastListKind = QStringLiteral("KADRS");
    EXPECT_EQ(run("FINDKADRS('ОТПУСК')"), QString::number(leave2));
    // With dates the employee's orders are searched.
    EXPECT_EQ(run("FINDKADRS('ОТПУСК', CTOD('10.07.2025'))"),
              QString::number(orderRec(7, "ОТПУСК", QDate(2025, 7, 10))));
}

TEST_F(HrFunctions, StaffUnitByDepartmentAndPosition)
{
    EXPECT_NE(run("FINDSTATE(5, 12)"), "0");
    EXPECT_EQ(run("ST.KOLS"), "2");
    EXPECT_EQ(run("FINDSTATE(5, 3)"), "0");
}

struct AddressCase
{
    const char *args;
    const char *result;
};

TEST_F(HrFunctions, AddressCheckNamesTheFirstPartNotFound)
{
    const AddressCase cases[] = {
        {"0, 'Московская обл', 'Раменский', 'Раменское', 'Кратово', 'Лесная'", ""},
        {"0, 'московская обл', 'раменский', 'раменское', '', 'советская'", ""},
        // No district, city or settlement: the street under the region code and "000000".
        {"0, 'Москва г', '', '', '', 'Тверская'", ""},
        {"0, '', '', '', ''", "Не задан регион"},
        {"0, 'Атлантида', '', '', ''", "Не найден регион \"АТЛАНТИДА\""},
        {"0, 'Московская обл', 'Ленинский', '', ''", "Не найден район \"ЛЕНИНСКИЙ\""},
        {"0, 'Московская обл', 'Раменский', 'Химки', ''", "Не найден город \"ХИМКИ\""},
        {"0, 'Московская обл', 'Раменский', 'Раменское', 'Ильинский'",
         "Не найден населенный пункт \"ИЛЬИНСКИЙ\""},
        {"0, 'Московская обл', 'Раменский', 'Раменское', 'Кратово', 'Советская'",
         "Не найдена улица \"СОВЕТСКАЯ\""},
        {"0, 'Москва г', '', '', '', 'Советская'", "Не найдена улица \"СОВЕТСКАЯ\""},
    };
    for (const AddressCase &c : cases) {
        const langtest::Outcome o =
            outcome(QStringLiteral("KLADR(%1)").arg(QString::fromUtf8(c.args)));
        ASSERT_TRUE(o.ran) << c.args << ": " << o.error.toStdString();
        EXPECT_EQ(o.value.toQString(), QString::fromUtf8(c.result)) << c.args;
    }
}

TEST_F(HrFunctions, NamesOfDepartmentsBooksAndPaymentTypes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ИМЯПОДР(5)", "Склад"},
        {"ИМЯПОДР(0)", "Бухгалтерия"}, // the current employee's department
        {"ИМЯСПР('DOLJ', 12)", "Кладовщик"},
        {"ИМЯСПР('ZT', '20.01')", "Основное производство"},
        {"ИМЯСПР('DOLJ', 13)", ""},
        {"ИМЯВОП(0)", ""},
        {"ИМЯВОП(998)", "ВОП=998, нет в справочнике"},
        {"SHORTHAND('ул. Лесная 12')", "12"},
        {"SHORTHAND('ул. Лесная 12', 1)", "ул. Лесная"},
        {"SHORTHAND('Лесная')", ""},
        {"SHORTHAND('Лесная', 1)", "Лесная"},
    };
    for (const auto &[program, expected] : cases) {
        const langtest::Outcome o = outcome(QString::fromUtf8(program));
        ASSERT_TRUE(o.ran) << program << ": " << o.error.toStdString();
        EXPECT_EQ(o.value.toQString().trimmed(), QString::fromUtf8(expected)) << program;
    }
}

TEST_F(HrFunctions, ValuesHandedToTheReport)
{
    EXPECT_EQ(outcome("TITLEINFO('за июнь')").value.toQString(), "");
    EXPECT_EQ(dm->ReportSubtitle, QStringLiteral("за июнь"));
    EXPECT_EQ(run("NAMEFILE('bank.txt')"), "Да");
    EXPECT_EQ(dm->OutputFileName, QStringLiteral("bank.txt"));
    EXPECT_EQ(run("TEST(.T.)"), "Нет");
    EXPECT_TRUE(dm->TestMode);
    run("TEST(.F.)");
    EXPECT_FALSE(dm->TestMode);
    EXPECT_EQ(run("ТЕСТ()"), "Нет"); // without the flag: test mode on
    EXPECT_TRUE(dm->TestMode);
    dm->ListRecNo = 42;
    EXPECT_EQ(run("LASTREC()"), "42");
    const QString guid = outcome("GUID()").value.toQString();
    EXPECT_EQ(guid.size(), 36);
    EXPECT_NE(guid, outcome("GUID()").value.toQString());
}

class FixedChooser : public lang::FileChooser
{
public:
    QString chooseDbfFile() override { return QStringLiteral("/tmp/данные.dbf"); }
};

TEST_F(HrFunctions, OpenFileDialogAsksTheInstalledChooser)
{
    EXPECT_EQ(outcome("DIALOGOPENFILE()").value.toQString(), "");
    FixedChooser chooser;
    lang::SetFileChooser(&chooser);
    EXPECT_EQ(outcome("DIALOGOPENFILE('Файл', 'dbf')").value.toQString(),
              QStringLiteral("/tmp/данные.dbf"));
    lang::SetFileChooser(nullptr);
}

TEST_F(HrFunctions, FieldInformationOfWorkAreas)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ISFIELD('FAM')", "Да"},          {"ISFIELD('fam')", "Нет"}, // names compare exactly
        {"ISFIELD('NOSUCH')", "Нет"},      {"LENFIELD('FAM')", "30"},
        {"TYPEFIELD('FAM')", "C"},         {"TYPEFIELD('NOSUCH')", ""},
        {"LENFIELD('SM', 'ZARVX')", "15"}, {"DECFIELD('SM', 'ZARVX')", "2"},
        {"TYPEFIELD('NO_RAS')", "L"},      {"ISFIELD('FAM', 'NOSUCHAREA')", "Нет"},
    };
    for (const auto &[program, expected] : cases)
        EXPECT_EQ(run(QString::fromUtf8(program)).trimmed(), QString::fromUtf8(expected))
            << program;
}

} // namespace
