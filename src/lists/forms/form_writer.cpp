/*
 * Turns a DesignModel back into the text of a form description. WriteFormDescription makes one
 * DescriptionWriter, which goes through the form, the pages and the controls in a fixed order and
 * gathers lines. FormLine, PageLine and ElementLine fill the templates, and Extras appends the
 * record's values that a template leaves out. Template and record are tied by a mask of Slot bits:
 * a bit set for a key the template lacks loses that value, and a bit missing for a key it has
 * writes the value twice. Kept lines are ticked off in written_ as they go out, and a last sweep
 * writes those still unticked.
 */
#include "lists/forms/form_writer.h"

#include "common/key_value.h"
#include "common/progress_sink.h"
#include "common/text_routines.h"

#include <variant>

namespace lists {
namespace {

// What a template writes of an element, so that the rest of its record follows the template.
enum Slot : unsigned
{
    // One bit may stand for several keys, so a template that claims the bit has to write all of
    // them. The bits are distinct powers of two because the masks are joined with | and tested
    // with &.
    kCaption = 1u << 0,
    kParent = 1u << 1,
    kGeometry = 1u << 2, // TOP, LEFT, HEIGHT, WIDTH
    kFont = 1u << 3,     // FONT, SIZE, COLORTEXT
    kStyle = 1u << 4,    // BOLD, ITALIC, UNDERLINE
    kColor = 1u << 5,
    kTabOrder = 1u << 6,
    kHint = 1u << 7,
    kReadOnly = 1u << 8,
    kFieldKeys = 1u << 9, // INIT, USESPRAV, SPRAV, BUTTONSPRAV, EDITMASK, KLADR, ITEMS, ASITEMS,
                          // DROPDOWNCOUNT
    kSizeItems = 1u << 10,
    kActionReport = 1u << 11,
    kNumber = 1u << 12,
    kAlign = 1u << 13,
};

// Has to change together with the templates in ElementLine. A button, for instance, has no Parent
// and no Color in its template, so neither bit is set here, and those values of its record follow
// the line when they differ from a new record's.
unsigned slotsOf(ControlKind k)
{
    const unsigned placed = kParent | kGeometry;
    switch (k) {
    case ControlKind::Panel:
        return placed | kCaption | kFont | kStyle | kColor | kTabOrder | kAlign;
    case ControlKind::Label:
        return placed | kCaption | kFont | kStyle | kColor;
    case ControlKind::Bevel:
        return placed | kAlign;
    case ControlKind::Image:
        return placed | kNumber | kAlign;
    case ControlKind::RichView:
        return placed | kNumber | kReadOnly | kAlign;
    case ControlKind::Button:
        return kGeometry | kCaption | kFont | kStyle | kTabOrder | kHint | kActionReport;
    case ControlKind::FieldEdit:
        return placed | kFont | kStyle | kColor | kTabOrder | kHint | kReadOnly | kFieldKeys;
    case ControlKind::CheckBox:
        return placed | kCaption | kFont | kStyle | kColor | kHint | kReadOnly;
    case ControlKind::Grid:
        return placed | kCaption | kFont | kStyle | kColor | kTabOrder | kHint | kReadOnly |
               kFieldKeys | kSizeItems;
    }
    // Reached just for a value outside the enum: with no slot covered, each table value that
    // differs from a new record's would be written as an extra.
    return 0;
}

// A page's template holds its name and caption, so a position or colour in the page's record comes
// out as an extra.
constexpr unsigned kPageSlots = kCaption;
// The form's template has no caption, which therefore follows as an extra when the record has one
// that differs from a new record's.
constexpr unsigned kFormSlots = kGeometry | kFont | kColor;

using TextField = QString TObjInfo::*;
using IntField = int TObjInfo::*;
using FlagField = bool TObjInfo::*;

// Ties a key to a member of TObjInfo through a pointer to member. The variant keeps the member's
// type, so one loop in Extras can compare and format texts, numbers and flags alike. A new field
// of the record needs a row in the table below, or its value is dropped on saving.
struct RecordKey
{
    // The spelling goes into the text as it stands here, mixed case included.
    const char *key; // as the designer writes it
    std::variant<TextField, IntField, FlagField> field;
    // With 0 the test against the covered mask fails for each kind, so the value is written
    // whenever it differs from a new record's.
    unsigned slot; // 0: no template has a slot for it
};

// Every value of a record, in the record's order; TYPE and NAME every line writes.
const RecordKey kRecordKeys[] = {
    {"Caption", &TObjInfo::Caption, kCaption},
    {"Parent", &TObjInfo::Parent, kParent},
    {"Fields", &TObjInfo::Fields, 0},
    {"Sprav", &TObjInfo::Sprav, kFieldKeys},
    {"ButtonSprav", &TObjInfo::ButtonSprav, kFieldKeys},
    {"Init", &TObjInfo::Init, kFieldKeys},
    {"EditMask", &TObjInfo::EditMask, kFieldKeys},
    {"Hint", &TObjInfo::Hint, kHint},
    {"Top", &TObjInfo::Top, kGeometry},
    {"Left", &TObjInfo::Left, kGeometry},
    {"Height", &TObjInfo::Height, kGeometry},
    {"Width", &TObjInfo::Width, kGeometry},
    {"Size", &TObjInfo::Size, kFont},
    {"TabOrder", &TObjInfo::TabOrder, kTabOrder},
    {"ActionReport", &TObjInfo::ActionReport, kActionReport},
    {"KLADR", &TObjInfo::Kladr, kFieldKeys},
    {"Color", &TObjInfo::Color, kColor},
    {"ColorText", &TObjInfo::ColorText, kFont},
    {"ReadOnly", &TObjInfo::ReadOnly, kReadOnly},
    {"BOLD", &TObjInfo::Bold, kStyle},
    {"ITALIC", &TObjInfo::Italic, kStyle},
    {"Underline", &TObjInfo::Underline, kStyle},
    {"UseSprav", &TObjInfo::UseSprav, kFieldKeys},
    {"VisibleCod", &TObjInfo::VisibleCod, 0},
    {"Font", &TObjInfo::Font, kFont},
    {"Number", &TObjInfo::Number, kNumber},
    {"Align", &TObjInfo::Align, kAlign},
    {"DropDownCount", &TObjInfo::DropDownCount, kFieldKeys},
    {"DropDownWidth", &TObjInfo::DropDownWidth, 0},
    {"Need", &TObjInfo::Need, 0},
    {"AsItems", &TObjInfo::AsItems, kFieldKeys},
    {"AddItem", &TObjInfo::AddItem, 0},
    {"EditItem", &TObjInfo::EditItem, 0},
    {"DeleteItem", &TObjInfo::DeleteItem, 0},
    {"Items", &TObjInfo::Items, kFieldKeys},
    {"SizeItems", &TObjInfo::SizeItems, kSizeItems},
};

// A value the reader reads within one line: no line break may split the element.
QString oneLine(QString text)
{
    // Each character is replaced by itself, so a CR LF pair becomes two blanks and the text keeps
    // its length.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString quoted(const QString &value)
{
    return common::QuoteKeyValue(oneLine(value));
}

QString number(int value)
{
    return QString::number(value);
}

QString boolText(bool value)
{
    return common::BoolToText(value);
}

// Pairs that follow a template on its line: the record's values without a slot in it (those
// that differ from a new record's) and the pairs the reader did not know.
class Extras
{
public:
    // Values whose slot is covered are passed over even if they differ from what the design shows,
    // because the template writes that key itself. The remaining ones come out in the order of
    // kRecordKeys, and the unknown pairs after them.
    Extras(const TObjInfo &record, unsigned covered)
    {
        // The measure for what is worth writing: changing a default in NewRecord also changes
        // which values appear in saved descriptions.
        const TObjInfo blank = DesignModel::NewRecord();
        for (const RecordKey &k : kRecordKeys) {
            if (k.slot & covered)
                continue;
            const QString key = QLatin1String(k.key);
            if (const auto *t = std::get_if<TextField>(&k.field)) {
                if (record.*(*t) != blank.*(*t))
                    add(key, quoted(record.*(*t)));
            } else if (const auto *n = std::get_if<IntField>(&k.field)) {
                if (record.*(*n) != blank.*(*n))
                    add(key, number(record.*(*n)));
            } else {
                const FlagField f = std::get<FlagField>(k.field);
                if (record.*f != blank.*f)
                    add(key, boolText(record.*f));
            }
        }
        for (const auto &[key, value] : record.OtherPairs)
            add(key, quoted(value));
    }

    // Takes the value ready for the text, so the caller quotes or formats it first.
    void add(const QString &key, const QString &value) { pairs_ << key + QLatin1Char('=') + value; }

    // The line with the extras after its template.
    QString after(const QString &line) const
    {
        // The template already ends in a semicolon, and the extras form a second group with a
        // semicolon of its own. A label whose record has TabOrder 4 and DropDownWidth 120, neither
        // being the default, gets " TabOrder=4, DropDownWidth=120;" behind its template.
        return pairs_.isEmpty()
                   ? line
                   : line + QLatin1Char(' ') + pairs_.join(QStringLiteral(", ")) + QLatin1Char(';');
    }

private:
    QStringList pairs_;
};

// A quoted slot the template follows with a blank: a value ending in a backslash would there
// read as an escaped quote, so the slot stays empty and the value follows as an extra.
QString quotedBeforeBlank(const char *key, const QString &value, Extras &extras)
{
    if (!value.endsWith(QLatin1Char('\\')))
        return quoted(value);
    extras.add(QLatin1String(key), quoted(value));
    return quoted({});
}

// The texts for the look slots, ready to insert. An empty member means the control matches the
// reference look, and the template then keeps the key with nothing after the equals sign, as in
// "Font=, Size=12, ".
struct Look
{
    QString font, size, color, fontColor, style;
};

Look lookOf(const DesignControl &c)
{
    Look l;
    if (c.font.name != kReferenceFontName)
        l.font = quoted(c.font.name);
    if (c.font.size != kReferenceFontSize)
        l.size = number(c.font.size);
    if (c.background != kReferenceBackground)
        l.color = number(c.background);
    if (c.font.color != kReferenceTextColor)
        l.fontColor = number(c.font.color);
    // The style is a run of pairs, each with its own trailing comma: bold and underlined gives
    // "BOLD=true,Underline=true,". A style that is off adds nothing, so templates can insert the
    // run without checking whether it is empty.
    if (c.font.bold)
        l.style += QStringLiteral("BOLD=true,");
    if (c.font.italic)
        l.style += QStringLiteral("ITALIC=true,");
    if (c.font.underline)
        l.style += QStringLiteral("Underline=true,");
    return l;
}

// A label's lines joined by "\", as its caption is stored.
QString labelCaption(const QString &caption)
{
    QString text = common::TrimText(caption);
    // The pair has to go before the single characters: "A\r\nB" becomes "A\B" here, while
    // replacing CR and LF one by one would leave two backslashes and so an extra line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\\'));
    text.replace(QLatin1Char('\n'), QLatin1Char('\\'));
    return text;
}

QString fieldEditType(const DesignControl &c)
{
    // LookUp and Search give the same type, so the type alone does not tell them apart; their
    // difference has to come from the record's other values on the line.
    switch (c.editor) {
    case EditorKind::NoButton:
        return QStringLiteral("Type=MaskEdit");
    case EditorKind::LookUp:
    case EditorKind::Search:
        return QStringLiteral("Type=ComboEdit");
    case EditorKind::DropDown:
        return QStringLiteral("Type=ComboBox");
    }
    return QStringLiteral("Type=MaskEdit");
}

// Widths 40, 60 and 80 give "40,60,80"; a grid without columns gives an empty text.
QString widthsText(const std::vector<int> &widths)
{
    QStringList parts;
    for (int w : widths)
        parts << number(w);
    return parts.join(QLatin1Char(','));
}

// "Name=‹name› ,Caption=«caption»,Parent=‹container› ," and the like: the name, optionally the
// caption, the container, then the position and size.
QString placed(const DesignControl &c)
{
    return QStringLiteral("Top=%1 ,Left=%2 ,Height=%3,Width=%4 ,")
        .arg(number(c.top), number(c.left), number(c.height), number(c.width));
}

} // namespace

QString FormLine(const DesignForm &form, const TObjInfo &record)
{
    // The form's font is named even when it equals the reference font, unlike an element's. Being
    // unquoted, "Arial, Bold" is written as "Arial Bold".
    QString font = form.font.name;
    for (const QChar bad : {QLatin1Char('"'), QLatin1Char(','), QLatin1Char(';')})
        font.remove(bad); // written bare: nothing in it may end the pair
    const QString line =
        QStringLiteral(
            "Type=Form, Top=%1, Left=%2, Height=%3, Width=%4, Size=%5, Font=%6, Color=%7, "
            "ColorText=%8;")
            .arg(number(form.top), number(form.left), number(form.height), number(form.width),
                 number(form.font.size), oneLine(font), number(form.background),
                 number(form.font.color));
    Extras extras(record, kFormSlots);
    // The form's template has no name and kRecordKeys has no row for it, so it would be lost
    // unless added by hand.
    if (!record.Name.isEmpty())
        extras.add(QStringLiteral("Name"), quoted(record.Name));
    return extras.after(line);
}

QString PageLine(const DesignPage &page, const TObjInfo &record)
{
    // The name goes in bare and the caption quoted. Both are filled in by one arg call, so a "%2"
    // inside the name is not taken for a placeholder.
    const QString line =
        QStringLiteral("Type=List, Name=%1 ,Caption=%2;").arg(page.name, quoted(page.caption));
    return Extras(record, kPageSlots).after(line);
}

QString ElementLine(const DesignControl &c, const TObjInfo &r, int tabOrder)
{
    // Made before the template is built, because quotedBeforeBlank may still add an Init pair to
    // it, and turned into text in the last step.
    Extras extras(r, slotsOf(c.kind));
    const Look l = lookOf(c);
    const QString name = QStringLiteral("Name=%1 ,").arg(c.name);
    const QString parent = QStringLiteral("Parent=%1 ,").arg(c.container);
    const QString font = QStringLiteral("Font=%1, Size=%2, ").arg(l.font, l.size);
    const QString colors = QStringLiteral("Color=%1 , ColorText=%2").arg(l.color, l.fontColor);
    // All nine placeholders are filled in one arg call. Chained calls would search the inserted
    // texts again, so a hint containing "%9" would swallow the value meant for KLADR.
    const QString fieldKeys =
        QStringLiteral("ReadOnly=%1,UseSprav=%2,Sprav=%3,ButtonSprav=%4,EditMask=%5,TabOrder=%6,"
                       "%7,Hint=%8,KLADR=%9,")
            .arg(boolText(r.ReadOnly), boolText(r.UseSprav), quoted(r.Sprav), quoted(r.ButtonSprav),
                 quoted(r.EditMask), number(tabOrder), l.style, quoted(r.Hint), quoted(r.Kladr));
    const QString dropDown = QStringLiteral("AsItems=%1,DropDownCount=%2,Font=%3, Size=%4, ")
                                 .arg(boolText(r.AsItems), number(r.DropDownCount), l.font, l.size);
    QString line;
    // The pieces above are built for each kind, and the case picks those its template has.
    // Whatever a case writes from the record must match the slots that slotsOf gives for that
    // kind.
    switch (c.kind) {
    case ControlKind::Panel:
        // Each arg call applies to the literal just before it, not to the joined line, so a "%1"
        // in the caption stays as typed. The style run brings its own comma, so bold gives
        // "BOLD=true,, Color=" and no style gives ", , Color=".
        line = QStringLiteral("Type=Panel, ") + name + QStringLiteral("Caption=") +
               quoted(c.caption) + QLatin1Char(',') + parent + placed(c) +
               QStringLiteral("TabOrder=%1,").arg(tabOrder) + font + l.style +
               QStringLiteral(", ") + colors + QStringLiteral(", Align=%1;").arg(c.align);
        break;
    case ControlKind::CheckBox:
        line = QStringLiteral("Type=CheckBox, ") + name + QStringLiteral("Caption=") +
               quoted(c.caption) + QLatin1Char(',') + parent + placed(c) +
               QStringLiteral("Hint=%1,ReadOnly=%2,").arg(quoted(r.Hint), boolText(r.ReadOnly)) +
               font + l.style + QStringLiteral(", ") + colors + QLatin1Char(';');
        break;
    case ControlKind::Grid:
        // The caption here comes from the record, whereas a panel, check box, label or button
        // takes it from the design control. SizeItems also comes from the record, which
        // DescriptionWriter::control has brought up to date beforehand.
        line = QStringLiteral("Type=StringGrid, ") + name + QStringLiteral("Caption=") +
               quoted(r.Caption) + QLatin1Char(',') + parent + QStringLiteral("Init=") +
               quotedBeforeBlank("Init", r.Init, extras) + QStringLiteral(" ,") + placed(c) +
               fieldKeys +
               QStringLiteral("Items=%1,SizeItems=%2,").arg(quoted(r.Items), quoted(r.SizeItems)) +
               dropDown + colors + QLatin1Char(';');
        break;
    case ControlKind::FieldEdit:
        line = fieldEditType(c) + QStringLiteral(", ") + name + parent + QStringLiteral("Init=") +
               quotedBeforeBlank("Init", r.Init, extras) + QStringLiteral(" ,") + placed(c) +
               fieldKeys + QStringLiteral("Items=%1,").arg(quoted(r.Items)) + dropDown + colors +
               QLatin1Char(';');
        break;
    case ControlKind::RichView:
        line = QStringLiteral("Type=RichView, ") + name + parent + placed(c) +
               QStringLiteral("Number=%1 ,ReadOnly=%2,Align=%3;")
                   .arg(number(r.Number), boolText(r.ReadOnly), number(c.align));
        break;
    case ControlKind::Label:
        // The style run stands directly before the colours: its own trailing comma separates them,
        // and without a style the comma after Size does.
        line = QStringLiteral("Type=Label, ") + name + QStringLiteral("Caption=") +
               quoted(labelCaption(c.caption)) + QLatin1Char(',') + parent + placed(c) + font +
               l.style + colors + QLatin1Char(';');
        break;
    case ControlKind::Image:
        line = QStringLiteral("Type=Image, ") + name + parent + placed(c) +
               QStringLiteral("Number=999, Align=%1;").arg(c.align);
        break;
    case ControlKind::Bevel:
        line = QStringLiteral("Type=Bevel, ") + name + parent + placed(c) +
               QStringLiteral("Align=%1;").arg(c.align);
        break;
    case ControlKind::Button:
        line = QStringLiteral("Type=BitBtn, ") + name + QStringLiteral("Caption=") +
               quoted(c.caption) + QLatin1Char(',') + placed(c) +
               QStringLiteral("Size=%1 ,TabOrder=%2, Hint=%3,ActionReport=%4,Font=%5, %6 , "
                              "ColorText=%7;")
                   .arg(number(c.font.size), number(tabOrder), quoted(r.Hint),
                        quoted(r.ActionReport), l.font, l.style, l.fontColor);
        break;
    }
    return extras.after(line);
}

namespace {

// A script block as the reader gave it: each line followed by CR LF.
void addScript(QStringList &lines, const QString &script)
{
    if (script.isEmpty())
        return;
    // One final line end is taken off because joined() puts one after each entry; otherwise an
    // empty line would stand before the closing tag. Line ends inside the script stay, and the
    // whole script is a single entry of the list.
    QString text = script;
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    lines << QStringLiteral("<OnClick>") << text << QStringLiteral("</OnClick>");
}

// Gathers the lines for one text() call: lines_ is not emptied at its start, so each description
// needs a writer of its own. The model is held by reference, must outlive the writer, and has its
// grid records changed on the way.
class DescriptionWriter
{
public:
    explicit DescriptionWriter(DesignModel &model) : m_(model) {}

    // The script goes directly under its line, before any kept lines, so that it stays with the
    // element it belongs to.
    void element(long record, const QString &line, const QString &script)
    {
        lines_ << line;
        addScript(lines_, script);
        keptAfter(record);
    }

    // The lines the designer does not show that came after `record`.
    void keptAfter(long record)
    {
        // The whole list is searched for each record, which keeps the lines of one record in their
        // stored order. `after` is a record's index or one of the KeptLine markers.
        for (size_t i = 0; i < m_.kept.size(); ++i) {
            if (m_.kept[i].after != record || written_[i])
                continue;
            written_[i] = true;
            lines_ << m_.kept[i].line;
            addScript(lines_, m_.kept[i].script);
        }
    }

    QString text(common::ProgressSink *progress, const QString &caption)
    {
        // Has to come before the first keptAfter, which indexes written_ by the position in
        // m_.kept.
        written_.assign(m_.kept.size(), false);
        const int n = int(m_.pages.size() + m_.controls.size());
        if (progress) {
            progress->begin(caption, QStringLiteral("Сохраняем форму"));
            // Three passes of n steps. With 2 pages and 5 controls n is 7 and the maximum 21:
            // pages report 0 to 1, elements 9 to 13, buttons 16 to 20, and the end sets 21.
            // Controls that a pass leaves out still move the position.
            progress->setMaximum(3 * n);
        }
        // The Form line first (after the script lines no element owns): a line kept from the
        // start of the description might begin with a blank, which the reader would trim.
        addScript(lines_, m_.leadingScript);
        lines_ << FormLine(m_.form, m_.formRecord);
        addScript(lines_, m_.formRecord.Script);
        keptAfter(KeptLine::kAtStart);
        keptAfter(KeptLine::kAfterForm);
        for (size_t i = 0; i < m_.pages.size(); ++i) {
            const DesignPage &p = m_.pages[i];
            element(long(p.record), PageLine(p, m_.records[p.record]), m_.records[p.record].Script);
            if (progress)
                progress->setPosition(int(i));
        }
        const int pages = int(m_.pages.size());
        for (size_t i = 0; i < m_.controls.size(); ++i) {
            const DesignControl &c = m_.controls[i];
            // Buttons wait for the next loop whatever their place among the controls. A hidden
            // panel or label is left out with its script and extras, while lines kept after it are
            // picked up by the sweep at the end.
            if (c.kind != ControlKind::Button && isWritten(c))
                control(c, m_.records[c.record].Script);
            if (progress)
                progress->setPosition(pages + int(i) + n);
        }
        for (size_t i = 0; i < m_.controls.size(); ++i) {
            const DesignControl &c = m_.controls[i];
            // The script is trimmed for buttons and passed on unchanged for other elements. One
            // that trims to nothing gets no OnClick block.
            if (c.kind == ControlKind::Button)
                control(c, common::TrimText(m_.records[c.record].Script));
            if (progress)
                progress->setPosition(pages + int(i) + 2 * n);
        }
        // What came after an element no longer on the surface.
        for (size_t i = 0; i < m_.kept.size(); ++i)
            if (!written_[i])
                keptAfter(m_.kept[i].after);
        if (progress) {
            progress->setPosition(3 * n);
            progress->end();
        }
        return joined();
    }

private:
    static bool isWritten(const DesignControl &c)
    {
        // Visibility matters for panels and labels alone; a hidden grid or field edit is still
        // written, so its settings survive.
        return c.visible || (c.kind != ControlKind::Panel && c.kind != ControlKind::Label);
    }

    void control(const DesignControl &c, const QString &script)
    {
        // Not const, because a grid's SizeItems is replaced here in the model itself. This must
        // happen before ElementLine, which reads the record and would otherwise write the widths
        // from before the columns were resized.
        TObjInfo &r = m_.records[c.record];
        if (c.kind == ControlKind::Grid)
            r.SizeItems = widthsText(c.columnWidths);
        // The tab order is asked of the model, so the number in the record is ignored for kinds
        // whose template has a TabOrder slot.
        element(long(c.record), ElementLine(c, r, m_.tabOrder(c)), script);
    }

    // The reader trims the memo: a kept line that ends the text with blanks or control
    // characters (an empty one among them) would lose them, or be lost. An empty script block,
    // which adds nothing to any element, then ends the text instead.
    QString joined()
    {
        // A last line "Note " thus comes out as "Note ", "<OnClick>", "</OnClick>", each ended by
        // CR LF, and its blank is no longer at the end of the text.
        if (!lines_.isEmpty() && (lines_.last().isEmpty() || lines_.last().back().unicode() <= 32))
            lines_ << QStringLiteral("<OnClick>") << QStringLiteral("</OnClick>");
        return lines_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

    DesignModel &m_;
    QStringList lines_;
    std::vector<bool> written_;
};

} // namespace

QString WriteFormDescription(DesignModel &model, common::ProgressSink *progress,
                             const QString &caption)
{
    return DescriptionWriter(model).text(progress, caption);
}

} // namespace lists
