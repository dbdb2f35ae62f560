// Lets GoogleTest show the values of the definition texts in failure messages.
#pragma once

#include "reports/definitions/definition_texts.h"

#include <QDate>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
}

namespace reports {

inline void PrintTo(const TInfoColumn &c, std::ostream *os)
{
    *os << "{Name=" << c.Name.toStdString() << " Type=" << c.Type.toStdString()
        << " Group=" << c.Group.toStdString() << " Len=" << c.Len << " Dec=" << c.Dec
        << " Width=" << c.Width << " ExcelList=" << c.ExcelList << " CutLine=" << c.CutLine
        << " ExcelCell=" << c.ExcelCell.toStdString() << " Formula=[" << c.Formula.toStdString()
        << "] Condition=[" << c.Condition.toStdString() << "] Format=" << c.Format
        << " Sort=" << c.Sort << " KeyGroup=" << c.KeyGroup << " KeyItog=" << c.KeyItog
        << " Sum=" << c.Sum << " SumPage=" << c.SumPage << " SumReport=" << c.SumReport
        << " Align=" << c.Align << " VAlign=" << c.VAlign << " CountIn=" << c.CountIn
        << " Object=" << c.Object << " CutName=" << c.CutName << " Result=" << c.Result
        << " Number=" << c.Number << " LenName=" << c.LenName << " LenVop=" << c.LenVop
        << " LenSum=" << c.LenSum << " Size=" << c.Size << " NumberTable=" << c.NumberTable
        << " FontName=" << c.FontName.toStdString() << "}";
}

inline void PrintTo(const InfoParm &p, std::ostream *os)
{
    *os << "{Name=" << p.Name.toStdString() << " Msg=" << p.Msg.toStdString()
        << " Type=" << p.Type.toStdString() << " Len=" << p.Len << " Dec=" << p.Dec
        << " Init=" << p.Init.toStdString() << " List=" << p.List.toStdString() << "}";
}

inline void PrintTo(const InfoMask &m, std::ostream *os)
{
    *os << "{Main=" << m.MaskMain.toStdString() << " Title=" << m.MaskTitle.toStdString()
        << " Heading=" << m.MaskHeading.toStdString() << " Info=" << m.MaskInfo.toStdString()
        << " Footer=" << m.MaskFooter.toStdString() << " SumSheet=" << m.MaskSumSheet.toStdString()
        << " Help=" << m.MaskHelp.toStdString() << " Ico=" << m.MaskIco.toStdString() << "}";
}

inline void PrintTo(const Conditions &c, std::ostream *os)
{
    *os << "{employee=[" << c.employee.toStdString() << "] accrual=[" << c.accrual.toStdString()
        << "]}";
}

inline void PrintTo(const RefDoc &d, std::ostream *os)
{
    *os << "{" << d.Name.toStdString() << " | " << d.Path.toStdString() << "}";
}

inline void PrintTo(const BadNumber &b, std::ostream *os)
{
    *os << "{entry " << b.entry << " " << b.entryName.toStdString() << " " << b.key.toStdString()
        << "=" << b.value.toStdString() << "}";
}

inline void PrintTo(const MemoBadNumber &b, std::ostream *os)
{
    *os << b.memo.toStdString();
    PrintTo(b.bad, os);
}

inline void PrintTo(const DefinitionTexts &t, std::ostream *os)
{
    *os << "columns:";
    for (const TInfoColumn &c : t.columns)
        PrintTo(c, os);
    *os << " headingGroups=" << t.headingGroups << " sums:";
    for (const TInfoColumn &c : t.sums)
        PrintTo(c, os);
    *os << " params:";
    for (const InfoParm &p : t.params)
        PrintTo(p, os);
    *os << " masks:";
    PrintTo(t.masks, os);
    *os << " conditions:";
    PrintTo(t.conditions, os);
    *os << " refDocs:";
    for (const RefDoc &d : t.refDocs)
        PrintTo(d, os);
}

} // namespace reports
