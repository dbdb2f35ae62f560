// RTF reader: a tokenizer with a stack of group states builds a small tree (paragraphs, tables of
// rows of cells) that is then laid into a Document. Nesting depth, table sizes and picture
// sizes are limited, and every byte is read once, so damaged input ends with an error, never a
// crash or a hang.
#include "richtext/rtf.h"
#include "richtext/table_chain.h"

#include "richtext/table.h"
#include "xbase/codepage.h"

#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <map>
#include <memory>
#include <set>

namespace richtext {

namespace {

// Groups beyond this depth are an error: the check comes before the push, so 200 open groups are
// accepted and the 201st throws. It bounds the stack of saved states.
constexpr int kMaxGroupDepth = 200;
// Unlike the other limits this one is not an error. Levels are clamped to it, so a paragraph
// marked for level 20 is put into the table at level 16.
constexpr int kMaxTableLevels = 16;
constexpr int kMaxColumns = 1000;
// Counted over the whole document and not per table; Parser::endRow keeps the running sum in
// cells_.
constexpr qint64 kMaxCells = 4'000'000;
// Counted in picture bytes. Hex digits are compared with twice this number, as two digits make one
// byte.
constexpr qsizetype kMaxPictureBytes = 64 << 20;

// Thrown by the parser at damaged or oversized input and caught in readRtf, which puts the message
// into the text for the caller.
struct Failure
{
    QString message;
};

// --- the tree the reader builds

struct CharProps
{
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0, background = 0;
    int vertical = 0; // 1 superscript, 2 subscript
};

// `set` tells a border that was given from one that was not mentioned. \brdrnone gives set = true
// with width 0, an explicit "no line", which Builder::cellLook treats differently from a side left
// out.
struct Border
{
    bool set = false;
    int width = 0; // twips
    int color = 0;
};

// Paragraph formatting as the control words leave it, still in twips and colour numbers.
// Builder::paraStyle converts it. inTable and level together say which open table the paragraph
// belongs to, see Parser::levelOf.
struct ParaProps
{
    Align align = Align::Left;
    int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
    bool pageBreak = false;
    bool inTable = false;
    int level = 0;     // \itap
    int lineTwips = 0; // \sl: 0 single
    bool lineMultiple = false;
    int fill = 0;      // \cbpat
    Border borders[4]; // left, top, right, bottom
    ListKind list = ListKind::None;
};

// A stretch of text with one formatting and one link, or one picture. For a picture `text` stays
// empty and `size` is in layout pixels.
struct Run
{
    QString text;
    CharProps props;
    QString href;
    bool isPicture = false;
    Picture picture;
    QSizeF size;
};

struct RtfTable;
// Either a table, when `table` is set, or a paragraph made of the other members. blockChar is the
// character formatting in force where the paragraph ended, so that an empty paragraph has a font
// too.
struct Item
{
    ParaProps para;
    CharProps blockChar;
    std::vector<Run> runs;
    std::unique_ptr<RtfTable> table;
};

// One cell's definition, collected from the words that stand before its \cellx. `right` is the
// position of the cell's right edge in the row and not its width; the left edge is where the
// previous cell ended.
struct CellDef
{
    int right = 0; // twips
    bool hFirst = false, hMerged = false, vFirst = false, vMerged = false;
    int valign = -1;   // -1: not given
    Border borders[4]; // left, top, right, bottom
    int fill = 0;
};

struct RowDef
{
    std::vector<CellDef> cells;
    int gap = 0;
    Border frame;
};

struct Cell
{
    std::vector<Item> items;
};

// The definitions and the contents come from different words, \cellx and \cell, so their counts
// may differ. Builder::placeRow goes through the longer of the two.
struct Row
{
    RowDef def;
    std::vector<Cell> cells;
};

struct RtfTable
{
    std::vector<Row> rows;
};

// A table being read at one nesting level.
struct OpenTable
{
    std::unique_ptr<RtfTable> table = std::make_unique<RtfTable>();
    Row row;
    Cell cell;
    // The definition outlives the row: endRow copies it, so a following row without a \trowd of
    // its own gets the same cells.
    RowDef def;
    CellDef nextCell;
};

// Where characters go while a group is open. Parser::character chooses by it, and handle uses it
// to decide which control words count.
enum class Dest
{
    Text,
    Skip,
    FontTable,
    FontEntry,
    ColorTable,
    Picture,
    FieldInst,
    NestProps,
    ListDef // \pn: how the paragraph's list looks
};

// All that a brace saves and its closing brace brings back. What must outlast a group, such as the
// list kind or the link found in a field's instruction, is therefore kept in the parser itself.
struct GroupState
{
    Dest dest = Dest::Text;
    CharProps chars;
    ParaProps para;
    int unicodeSkip = 1;
    QString href;
};

class Parser
{
public:
    // The parser holds a reference, so the byte array must live as long as the parser does.
    explicit Parser(const QByteArray &data) : data_(data) {}

    // Reads the bytes once from front to back and hands over the finished tree. Fonts, colours and
    // the page stay in the parser, and the tree refers to fonts and colours by number, so the
    // parser is needed until the document is built. Call it once: the tree is moved out.
    std::vector<Item> parse()
    {
        if (!data_.trimmed().startsWith("{\\rtf"))
            throw Failure{QStringLiteral("это не документ RTF")};
        while (pos_ < data_.size()) {
            const char ch = data_[pos_++];
            switch (ch) {
            case '{':
                if (int(stack_.size()) >= kMaxGroupDepth)
                    throw Failure{QStringLiteral("слишком глубокая вложенность групп")};
                stack_.push_back(state_);
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                controlWord();
                break;
            // Line ends in the file are mere layout of the source and not text. A backslash before
            // one is different: controlSymbol takes that as \par.
            case '\r':
            case '\n':
                break;
            default:
                character(QChar(uchar(ch)), uchar(ch));
            }
            // Bytes after the brace that closes the document are not read.
            if (ended_)
                break;
        }
        if (!ended_)
            throw Failure{QStringLiteral("документ обрезан (не хватает закрывающих скобок)")};
        // The closing brace has already restored the state from before the first brace, so the
        // level is 0 here. A last paragraph without \par is still kept, and tables without their
        // last \row are completed.
        finishParagraph(levelOf(state_.para));
        closeTablesAbove(0);
        return std::move(root_);
    }

    // Empty for a font number the table does not have; the builder then picks a default.
    QString fontName(int index) const
    {
        return fonts_.count(index) ? fonts_.at(index).name : QString();
    }
    QColor color(int index) const
    {
        // Number 0 is the automatic colour and has no entry, so colour 1 is colors_[0]. Zero, a
        // negative number and one past the table give an invalid QColor, and callers choose what
        // that means.
        return index > 0 && index <= int(colors_.size()) ? colors_[index - 1] : QColor();
    }
    const PageSetup &page() const { return page_; }

private:
    struct Font
    {
        QString name;
        int charset = 0;
    };

    // --- groups

    void closeGroup()
    {
        // Called at a closing brace. What the group collected is stored before its state is
        // dropped, since storePicture reads the character formatting of the picture's own group.
        if (stack_.empty()) {
            ended_ = true;
            return;
        }
        const Dest closing = state_.dest;
        if (closing == Dest::FontEntry)
            storeFont();
        else if (closing == Dest::Picture)
            storePicture();
        else if (closing == Dest::FieldInst)
            storeField();
        const ParaProps para = state_.para;
        state_ = stack_.back();
        stack_.pop_back();
        if (closing == Dest::NestProps)
            state_.para = para; // keep the level the nested row ended at
        if (stack_.empty())
            ended_ = true; // the document's own closing brace
    }

    // --- tokens

    void controlWord()
    {
        if (pos_ >= data_.size())
            return;
        // A letter starts a word such as \par or \fs24; anything else is a one-character symbol.
        const char first = data_[pos_];
        if (!isalpha(uchar(first))) {
            ++pos_;
            controlSymbol(first);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < data_.size() && isalpha(uchar(data_[pos_])) && pos_ - start < 32)
            ++pos_;
        const QByteArray word = data_.mid(start, pos_ - start);
        // A number may follow the word directly. Its absence is passed on as -1 together with
        // hasParam, because for words like \b a missing number means "on".
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        if (pos_ < data_.size() && data_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < data_.size() && isdigit(uchar(data_[pos_]))) {
            // Digits after the tenth are read but not added, so the value stays far inside 64 bits
            // however long the number is. The clamp below then makes it fit an int.
            if (digits++ < 10)
                param = param * 10 + (data_[pos_] - '0');
            ++pos_;
            hasParam = true;
        }
        if (negative)
            param = -param;
        param = std::clamp<qint64>(param, -2'000'000'000, 2'000'000'000);
        // One space after a control word belongs to the word. Further spaces are text.
        if (pos_ < data_.size() && data_[pos_] == ' ')
            ++pos_;
        handle(word, hasParam ? int(param) : -1, hasParam);
    }

    void controlSymbol(char ch)
    {
        switch (ch) {
        case '\'': {
            if (pos_ + 2 > data_.size())
                return;
            // Two hex digits after the apostrophe give one byte in the font's code page. A pair
            // that is not hexadecimal is dropped, but its two characters are still consumed.
            bool ok = false;
            const int byte = data_.mid(pos_, 2).toInt(&ok, 16);
            pos_ += 2;
            if (ok)
                character(decodeByte(uchar(byte)), byte);
            break;
        }
        case '*':
            // Returns at once instead of leaving through the end of the function, where the mark
            // is cleared. It must last until the next control word, where handle reads it.
            starred_ = true;
            return;
        case '~':
            // The -1 says that the character has no byte in the file, so that a picture does not
            // take it for a hex digit.
            character(QChar(0x00A0), -1);
            break;
        case '_':
            character(QChar(0x2011), -1);
            break;
        case '-':
            break; // optional hyphen
        case '\\':
        case '{':
        case '}':
            character(QChar(ch), uchar(ch));
            break;
        case '\r':
        case '\n':
            handle("par", -1, false);
            break;
        default:
            break;
        }
        starred_ = false;
    }

    QChar decodeByte(uchar byte) const
    {
        if (byte < 0x80)
            return QChar(byte);
        // Charset 204 is Cyrillic whatever the document's code page says. For charsets 0 and 1,
        // and for an unknown font (-1), the document's \ansicpg decides. So \'e0 in a font with
        // charset 204 becomes U+0430, the Cyrillic small a, while with charset 0 and \ansicpg1252
        // it stays U+00E0.
        auto it = fonts_.find(state_.chars.font);
        const int charset = it != fonts_.end() ? it->second.charset : -1;
        const bool cyrillic = charset == 204 || ((charset <= 1) && codePage_ == 1251);
        if (cyrillic)
            return QChar(char16_t(xbase::toUnicode(byte, xbase::CodePage::Cp1251)));
        return QChar(byte); // Latin-1 for the rest
    }

    void character(QChar ch, int rawByte)
    {
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        switch (state_.dest) {
        case Dest::Text:
            addText(QString(ch));
            break;
        case Dest::FontEntry:
            // The semicolon ends the font's name. The entry is stored again at the closing brace,
            // which does nothing if it is stored already.
            if (ch == QLatin1Char(';'))
                storeFont();
            else
                fontText_ += ch;
            break;
        case Dest::ColorTable:
            // A semicolon ends one colour. The first one closes the automatic colour and is not
            // stored: {\colortbl;\red255\green0\blue0;} leaves one entry, red, which is colour 1.
            // The parts go back to 0 so that a component left out of the next colour counts as 0.
            if (ch == QLatin1Char(';')) {
                if (!firstColorSkipped_)
                    firstColorSkipped_ = true;
                else
                    colors_.push_back(QColor(red_, green_, blue_));
                red_ = green_ = blue_ = 0;
            }
            break;
        case Dest::Picture:
            // Spaces and other characters between the hex digits are passed over.
            if (rawByte >= 0 && isxdigit(rawByte)) {
                if (hex_.size() >= 2 * kMaxPictureBytes)
                    throw Failure{QStringLiteral("слишком большой рисунок")};
                hex_ += char(rawByte);
            }
            break;
        case Dest::FieldInst:
            fieldText_ += ch;
            break;
        default:
            break;
        }
    }

    void enter(Dest d) { state_.dest = d; }

    // Tries the word against one group of meanings after another, and the order matters.
    // Destinations come first, then the words special to the current destination, then formatting,
    // tables and text. A word that matches nothing has no effect.
    void handle(const QByteArray &w, int p, bool has)
    {
        // The mark holds for one word only, so it is taken and cleared before anything can return.
        const bool starred = starred_;
        starred_ = false;
        if (state_.dest == Dest::Skip)
            return;
        // destinations
        if (w == "fonttbl")
            return enter(Dest::FontTable);
        if (w == "colortbl") {
            firstColorSkipped_ = false;
            return enter(Dest::ColorTable);
        }
        if (w == "pict") {
            startPicture();
            return enter(Dest::Picture);
        }
        if (w == "fldinst") {
            // The instruction is collected anew for each field; storeField takes the address from
            // it when the group closes.
            fieldText_.clear();
            return enter(Dest::FieldInst);
        }
        if (w == "fldrslt") {
            // The result group follows the instruction group and takes the link found there. As
            // href belongs to the group state, the link ends with the group.
            state_.href = pendingHref_;
            return enter(Dest::Text);
        }
        if (w == "nesttableprops")
            return enter(Dest::NestProps);
        if (w == "pn") {
            // Bullets unless a word inside the group says otherwise. listKind_ is outside the
            // group state, so it survives the end of this group and reaches the paragraph. \pard
            // clears it.
            listKind_ = ListKind::Bullet;
            return enter(Dest::ListDef);
        }
        if (state_.dest == Dest::ListDef) {
            if (w == "pnlvlblt")
                listKind_ = ListKind::Bullet;
            else if (w == "pndec" || w == "pnucltr" || w == "pnlcltr" || w == "pnucrm" ||
                     w == "pnlcrm")
                listKind_ = ListKind::Number;
            return;
        }
        if (w == "pntext")
            return enter(Dest::Skip); // the marker as text, for readers without lists
        // The contents of these groups are wanted, so the destination is left as it was.
        if (w == "shppict" || w == "field")
            return; // transparent groups
        // Skipped are second copies of what is read elsewhere (\nonshppict, \nonesttables), parts
        // the document does not take, and unknown groups marked with \*. The test of the mark must
        // stay below the words handled above: \*\fldinst, \*\shppict, \*\nesttableprops and \*\pn
        // carry it too and would be lost.
        if (w == "nonshppict" || w == "nonesttables" || w == "info" || w == "stylesheet" ||
            w == "header" || w == "footer" || w == "headerl" || w == "headerr" || w == "headerf" ||
            w == "footerl" || w == "footerr" || w == "footerf" || w == "footnote" ||
            w == "annotation" || w == "object" || w == "listtable" || w == "listoverridetable" ||
            w == "revtbl" || w == "xe" || w == "tc" || starred)
            return enter(Dest::Skip);
        if (state_.dest == Dest::FontTable && w == "f") {
            stack_.back().dest = Dest::FontTable; // the entry's group
            enter(Dest::FontEntry);
            fontIndex_ = p;
            fontCharset_ = 0;
            fontText_.clear();
            return;
        }
        if (state_.dest == Dest::FontEntry && w == "fcharset") {
            fontCharset_ = p;
            return;
        }
        if (state_.dest == Dest::ColorTable) {
            if (w == "red")
                red_ = std::clamp(p, 0, 255);
            else if (w == "green")
                green_ = std::clamp(p, 0, 255);
            else if (w == "blue")
                blue_ = std::clamp(p, 0, 255);
            return;
        }
        // Inside a picture no other word is looked at, so formatting words there do not change the
        // text.
        if (state_.dest == Dest::Picture)
            return pictureWord(w, p);
        if (w == "bin" && has) {
            // Raw bytes may hold braces and backslashes that would be taken for markup. The count
            // is cut to the end of the data, and a negative one skips nothing.
            pos_ = std::min(data_.size(), pos_ + std::max(0, p));
            return;
        }
        if (w == "uc") {
            state_.unicodeSkip = std::clamp(p, 0, 10);
            return;
        }
        if (w == "u" && has) {
            character(QChar(char16_t(p < 0 ? p + 65536 : p)), -1);
            skipChars_ = state_.unicodeSkip;
            return;
        }
        // Words below this point change the text's formatting or add to it and mean nothing inside
        // these groups.
        if (state_.dest == Dest::FontTable || state_.dest == Dest::FontEntry ||
            state_.dest == Dest::FieldInst)
            return;
        if (w == "ansicpg") {
            codePage_ = p;
            return;
        }
        if (pageWord(w, p))
            return;
        if (charWord(w, p, has))
            return;
        if (paraWord(w, p))
            return;
        if (tableWord(w, p))
            return;
        if (w == "par")
            return endParagraph(levelOf(state_.para), false);
        // The lowest level is forced, since a \cell may end text that was not marked with \intbl.
        // In the same way \nestcell and \nestrow belong to level 2 at least.
        if (w == "cell")
            return endCell(std::max(1, levelOf(state_.para)));
        if (w == "nestcell")
            return endCell(std::max(2, levelOf(state_.para)));
        if (w == "row")
            return endRow(1);
        if (w == "nestrow")
            return endRow(std::max(2, levelOf(state_.para)));
        if (w == "page") {
            // The flag is set after the paragraph is ended; the other way round, the text before
            // the break would move to the new page.
            endParagraph(levelOf(state_.para), false);
            breakNext_ = true;
            return;
        }
        if (w == "tab")
            return addText(QStringLiteral("\t"));
        // A line break inside the paragraph is held as the Unicode line separator, so it stays
        // part of the run's text.
        if (w == "line")
            return addText(QString(QChar(0x2028)));
        static const std::map<QByteArray, char16_t> symbols = {
            {"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
            {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
            {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
        if (auto it = symbols.find(w); it != symbols.end())
            return addText(QString(QChar(it->second)));
    }

    bool pageWord(const QByteArray &w, int p)
    {
        // 1440 twips make an inch: \paperw11906 gives 11906 / 1440 * 25.4, about 210 mm. A missing
        // number comes as -1 and is clamped to 0.
        auto mm = [](int twips) { return std::clamp(twips / 1440.0 * 25.4, 0.0, 5000.0); };
        if (w == "paperw")
            paperW_ = mm(p);
        else if (w == "paperh")
            paperH_ = mm(p);
        else if (w == "margl")
            page_.leftMm = mm(p);
        else if (w == "margr")
            page_.rightMm = mm(p);
        else if (w == "margt")
            page_.topMm = mm(p);
        else if (w == "margb")
            page_.bottomMm = mm(p);
        else if (w == "landscape")
            page_.landscape = true;
        else
            return false;
        // Width, height and \landscape may come in any order, so the sheet is worked out again
        // after each of these words.
        updatePaper();
        return true;
    }

    void updatePaper()
    {
        // Until both sides are known and plausible the page keeps the size it had.
        if (paperW_ < 10 || paperH_ < 10)
            return;
        // We keep the sheet upright and a flag; RTF gives the sheet as it lies.
        const bool swap = page_.landscape && paperW_ > paperH_;
        // With \landscape a sheet of 297 by 210 mm is stored as 210 by 297 plus the flag. If the
        // width is already the smaller side, nothing is swapped.
        page_.widthMm = swap ? paperH_ : paperW_;
        page_.heightMm = swap ? paperW_ : paperH_;
    }

    bool charWord(const QByteArray &w, int p, bool has)
    {
        CharProps &c = state_.chars;
        // \b and \b1 switch on, \b0 switches off. This holds for the words below that take `on`.
        const bool on = !has || p != 0;
        if (w == "plain")
            c = CharProps{};
        else if (w == "f")
            c.font = p;
        else if (w == "fs")
            c.halfPoints = std::clamp(p, 2, 3276);
        else if (w == "b")
            c.bold = on;
        else if (w == "i")
            c.italic = on;
        else if (w == "ul")
            c.underline = on;
        else if (w == "ulnone")
            c.underline = false;
        else if (w == "strike")
            c.strike = on;
        else if (w == "cf")
            c.color = p;
        else if (w == "cb" || w == "chcbpat" || w == "highlight")
            c.background = p;
        else if (w == "super")
            c.vertical = 1;
        else if (w == "sub")
            c.vertical = 2;
        else if (w == "nosupersub")
            c.vertical = 0;
        else
            return false;
        return true;
    }

    bool paraWord(const QByteArray &w, int p)
    {
        // Words for a paragraph's border sides just choose where border_ points. Style, width and
        // colour come in the words after them, which tableWord handles for paragraphs, cells and
        // rows alike.
        ParaProps &a = state_.para;
        if (w == "pard") {
            // \pard also leaves the table and the list: \intbl, \itap and the \pn group have to
            // come again after it.
            a = ParaProps{};
            listKind_ = ListKind::None;
        } else if (w == "ql")
            a.align = Align::Left;
        else if (w == "qc")
            a.align = Align::Center;
        else if (w == "qr")
            a.align = Align::Right;
        else if (w == "qj")
            a.align = Align::Justify;
        else if (w == "li")
            a.left = p;
        else if (w == "ri")
            a.right = p;
        else if (w == "fi")
            a.first = p;
        else if (w == "sb")
            a.before = p;
        else if (w == "sa")
            a.after = p;
        else if (w == "pagebb")
            a.pageBreak = true;
        else if (w == "intbl")
            a.inTable = true;
        else if (w == "itap")
            a.level = std::clamp(p, 0, kMaxTableLevels + 1);
        else if (w == "sl")
            a.lineTwips = p;
        else if (w == "slmult")
            a.lineMultiple = p != 0;
        else if (w == "cbpat")
            a.fill = p;
        else if (w == "brdrl")
            border_ = &a.borders[0];
        else if (w == "brdrt")
            border_ = &a.borders[1];
        else if (w == "brdrr")
            border_ = &a.borders[2];
        else if (w == "brdrb")
            border_ = &a.borders[3];
        else
            return false;
        return true;
    }

    // Row and cell definitions go to the table of the level they describe: the nested level
    // inside \nesttableprops, else the outer table.
    RowDef &rowDef() { return openTable(defLevel()).def; }
    CellDef &cellDef() { return openTable(defLevel()).nextCell; }
    int defLevel() const
    {
        return state_.dest == Dest::NestProps ? std::max(2, levelOf(state_.para)) : 1;
    }

    // The border that the following \brdrs, \brdrw and similar words describe. While it is null
    // those words are taken and have no effect.
    Border *border_ = nullptr;

    // Fills the row definition and the cell definition in progress. The words about a cell come
    // before the \cellx that completes it, so they gather in nextCell until then.
    bool tableWord(const QByteArray &w, int p)
    {
        if (w == "trowd") {
            // A new definition starts empty; without this the cells of the row before would stay
            // in front of the new ones.
            OpenTable &t = openTable(defLevel());
            t.def = RowDef{};
            t.nextCell = CellDef{};
            border_ = nullptr;
        } else if (w == "trgaph")
            rowDef().gap = std::max(0, p);
        else if (w == "trbrdrt")
            border_ = &rowDef().frame;
        else if (w == "trbrdrl" || w == "trbrdrb" || w == "trbrdrr")
            border_ = &dummyBorder_;
        else if (w == "clbrdrl")
            border_ = &cellDef().borders[0];
        else if (w == "clbrdrt")
            border_ = &cellDef().borders[1];
        else if (w == "clbrdrr")
            border_ = &cellDef().borders[2];
        else if (w == "clbrdrb")
            border_ = &cellDef().borders[3];
        else if (w == "brdrs" || w == "brdrth" || w == "brdrdb" || w == "brdrdot" ||
                 w == "brdrdash" || w == "brdrsh") {
            if (border_)
                border_->set = true;
        } else if (w == "brdrnone") {
            // Marked as given although it has no width, so a cell can say that it has no line on
            // this side.
            if (border_)
                *border_ = Border{true, 0, 0};
        } else if (w == "brdrw") {
            if (border_)
                border_->width = std::clamp(p, 0, 2000);
        } else if (w == "brdrcf") {
            if (border_)
                border_->color = p;
        } else if (w == "clmgf")
            cellDef().hFirst = true;
        else if (w == "clmrg")
            cellDef().hMerged = true;
        else if (w == "clvmgf")
            cellDef().vFirst = true;
        else if (w == "clvmrg")
            cellDef().vMerged = true;
        else if (w == "clvertalt")
            cellDef().valign = 0;
        else if (w == "clvertalc")
            cellDef().valign = 1;
        else if (w == "clvertalb")
            cellDef().valign = 2;
        else if (w == "clcbpat")
            cellDef().fill = p;
        else if (w == "cellx") {
            OpenTable &t = openTable(defLevel());
            if (int(t.def.cells.size()) >= kMaxColumns)
                throw Failure{QStringLiteral("слишком много столбцов в таблице")};
            // \cellx gives the right edge and closes the definition. The next cell starts from
            // defaults and takes nothing over from this one.
            t.nextCell.right = p;
            t.def.cells.push_back(t.nextCell);
            t.nextCell = CellDef{};
            border_ = nullptr;
        } else
            return false;
        return true;
    }

    // --- pictures and fields

    void startPicture()
    {
        // Format, sizes and scale are cleared so that a picture which lacks one of them does not
        // take it from the picture before.
        hex_.clear();
        picFormat_.clear();
        picW_ = picH_ = picGoalW_ = picGoalH_ = 0;
        scaleX_ = scaleY_ = 100;
    }

    void pictureWord(const QByteArray &w, int p)
    {
        if (w == "pngblip")
            picFormat_ = QStringLiteral("png");
        else if (w == "jpegblip")
            picFormat_ = QStringLiteral("jpeg");
        else if (w == "wmetafile")
            picFormat_ = QStringLiteral("wmf");
        else if (w == "emfblip")
            picFormat_ = QStringLiteral("emf");
        else if (w == "picw")
            picW_ = p;
        else if (w == "pich")
            picH_ = p;
        else if (w == "picwgoal")
            picGoalW_ = p;
        else if (w == "pichgoal")
            picGoalH_ = p;
        else if (w == "picscalex")
            scaleX_ = std::clamp(p, 1, 1000);
        else if (w == "picscaley")
            scaleY_ = std::clamp(p, 1, 1000);
        else if (w == "bin" && p > 0) {
            // Binary data is turned into hex and joins the same buffer, so storePicture has one
            // form to decode. The length is cut to what is left in the file, and the bytes are
            // stepped over so that they are not read as markup.
            const qsizetype n = std::min<qsizetype>(p, data_.size() - pos_);
            if (n > kMaxPictureBytes)
                throw Failure{QStringLiteral("слишком большой рисунок")};
            hex_ += data_.mid(pos_, n).toHex();
            pos_ += n;
        }
    }

    void storePicture()
    {
        // A picture without a known format or without data is left out.
        if (picFormat_.isEmpty() || hex_.isEmpty())
            return;
        Run run;
        run.isPicture = true;
        run.picture = {QByteArray::fromHex(hex_), picFormat_};
        auto px = [](int twips) { return twips * kLayoutDpi / 1440.0; };
        // The wanted size in twips goes first, 1440 of them being kLayoutDpi pixels. Without it
        // the picture's own width or height is used as pixels. The scale is in percent, so a goal
        // of 2880 with a scale of 50 ends as one inch.
        double w = picGoalW_ > 0 ? px(picGoalW_) : picW_, h = picGoalH_ > 0 ? px(picGoalH_) : picH_;
        run.size = QSizeF(std::clamp(w * scaleX_ / 100, 0.0, 20000.0),
                          std::clamp(h * scaleY_ / 100, 0.0, 20000.0));
        run.props = state_.chars;
        current().runs.push_back(std::move(run));
        hex_.clear();
    }

    void storeField()
    {
        const QString inst = fieldText_.trimmed();
        // Cleared first, so that a field of another kind does not give its result the link of the
        // field before.
        pendingHref_.clear();
        if (inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
            // The address is the first quoted part: HYPERLINK "abc" gives abc. Without a closed
            // pair of quotes it is what follows the nine letters of the word. fieldText_ is left
            // alone, so closing an inner group first and the outer one later gives the link from
            // the full text.
            const int q1 = int(inst.indexOf(QLatin1Char('"')));
            const int q2 = q1 >= 0 ? int(inst.indexOf(QLatin1Char('"'), q1 + 1)) : -1;
            pendingHref_ = q2 > q1 ? inst.mid(q1 + 1, q2 - q1 - 1) : inst.mid(9).trimmed();
        }
    }

    void storeFont()
    {
        // An index of -1 means that there is nothing to store. Setting it at the end makes the
        // second call for the same entry harmless, whether the semicolon or the closing brace came
        // first.
        if (fontIndex_ >= 0) {
            QString name = fontText_.trimmed();
            if (name.endsWith(QLatin1Char(';')))
                name.chop(1);
            fonts_[fontIndex_] = Font{name, fontCharset_};
        }
        fontIndex_ = -1;
    }

    // --- paragraphs and tables

    static int levelOf(const ParaProps &p) { return p.inTable ? std::max(1, p.level) : 0; }

    // Starts a paragraph when something first needs one. It takes the paragraph formatting and
    // list kind of that moment.
    Item &current()
    {
        if (!paragraph_) {
            paragraph_ = std::make_unique<Item>();
            paragraph_->para = state_.para;
            paragraph_->para.list = listKind_;
        }
        return *paragraph_;
    }

    void addText(const QString &s)
    {
        Item &item = current();
        // Characters arrive one at a time, so equal neighbours are joined into one run. The
        // formatting is compared byte by byte, which works because CharProps has no padding. A
        // picture or another link starts a new run.
        if (!item.runs.empty() && !item.runs.back().isPicture &&
            item.runs.back().href == state_.href &&
            memcmp(&item.runs.back().props, &state_.chars, sizeof(CharProps)) == 0) {
            item.runs.back().text += s;
            return;
        }
        Run run;
        run.text = s;
        run.props = state_.chars;
        run.href = state_.href;
        item.runs.push_back(std::move(run));
    }

    OpenTable &openTable(int level)
    {
        // Levels in between are opened too: asking for level 3 with one table open adds levels 2
        // and 3. The reference is good until open_ next grows or shrinks.
        level = std::clamp(level, 1, kMaxTableLevels);
        while (int(open_.size()) < level)
            open_.emplace_back();
        return open_[level - 1];
    }

    // The list that takes finished paragraphs and tables: the document's own at level 0, otherwise
    // that of the cell being read at this level.
    std::vector<Item> &container(int level)
    {
        if (level <= 0)
            return root_;
        return openTable(level).cell.items;
    }

    // Tables deeper than `level` are finished and placed in their parents.
    void closeTablesAbove(int level)
    {
        while (int(open_.size()) > level) {
            // Taken out before the pop, so that afterwards the size of open_ is the parent's level
            // and container() finds the parent's cell, or the document at 0. Deepest tables go
            // first, each into the one around it.
            OpenTable t = std::move(open_.back());
            open_.pop_back();
            // A cell or row still under way is completed as if \cell and \row had been there, so
            // text in a table that breaks off is kept.
            if (!t.row.cells.empty() || !t.cell.items.empty()) {
                if (!t.cell.items.empty())
                    t.row.cells.push_back(std::move(t.cell));
                t.row.def = t.def;
                t.table->rows.push_back(std::move(t.row));
            }
            // A level that was opened but got no content leaves no table behind.
            if (t.table->rows.empty())
                continue;
            Item item;
            item.table = std::move(t.table);
            container(int(open_.size())).push_back(std::move(item));
        }
    }

    void finishParagraph(int level)
    {
        if (!paragraph_)
            return;
        endParagraph(level, true);
    }

    // \par and the end of a cell make an empty paragraph if there was no text. With onlyIfStarted,
    // at the end of a row or the document, nothing is added then.
    void endParagraph(int level, bool onlyIfStarted)
    {
        if (onlyIfStarted && !paragraph_)
            return;
        level = std::clamp(level, 0, kMaxTableLevels);
        Item item = std::move(current());
        paragraph_.reset();
        item.blockChar = state_.chars;
        if (breakNext_) {
            item.para.pageBreak = true;
            breakNext_ = false;
        }
        // Deeper tables are placed before the paragraph is added, which keeps the order of the
        // file: a nested table stands above the text that follows it in the same cell. At level 0
        // this is what ends a table.
        closeTablesAbove(level);
        container(level).push_back(std::move(item));
    }

    void endCell(int level)
    {
        level = std::clamp(level, 1, kMaxTableLevels);
        // Makes sure that the cell has at least one paragraph. The table is looked up after it, as
        // ending a paragraph may open or close tables and move the elements of open_.
        endParagraph(level, false);
        OpenTable &t = openTable(level);
        if (int(t.row.cells.size()) >= kMaxColumns)
            throw Failure{QStringLiteral("слишком много ячеек в строке таблицы")};
        t.row.cells.push_back(std::move(t.cell));
        t.cell = Cell{};
    }

    // The row takes the definition as it stands now, so \trowd may come before or after the row's
    // cells.
    void endRow(int level)
    {
        level = std::clamp(level, 1, kMaxTableLevels);
        finishParagraph(level);
        closeTablesAbove(level);
        OpenTable &t = openTable(level);
        t.row.def = t.def;
        // The larger of the two counts is added, because definitions without contents become cells
        // too.
        cells_ += qint64(std::max(t.row.cells.size(), t.def.cells.size()));
        if (cells_ > kMaxCells)
            throw Failure{QStringLiteral("слишком большая таблица")};
        t.table->rows.push_back(std::move(t.row));
        t.row = Row{};
    }

    const QByteArray &data_;
    qsizetype pos_ = 0;
    bool ended_ = false;
    bool starred_ = false;
    int skipChars_ = 0;
    int codePage_ = 1252;
    GroupState state_;
    std::vector<GroupState> stack_;
    std::map<int, Font> fonts_;
    int fontIndex_ = -1, fontCharset_ = 0;
    QString fontText_;
    std::vector<QColor> colors_;
    bool firstColorSkipped_ = false;
    int red_ = 0, green_ = 0, blue_ = 0;
    QByteArray hex_;
    QString picFormat_;
    int picW_ = 0, picH_ = 0, picGoalW_ = 0, picGoalH_ = 0, scaleX_ = 100, scaleY_ = 100;
    QString fieldText_, pendingHref_;
    PageSetup page_;
    double paperW_ = 0, paperH_ = 0;
    bool breakNext_ = false;
    std::unique_ptr<Item> paragraph_;
    std::vector<OpenTable> open_;
    std::vector<Item> root_;
    qint64 cells_ = 0;
    // Takes the words for the left, bottom and right sides of the row's frame. The frame has one
    // look, that of its top side; without this target those words would change whichever border
    // was named last.
    Border dummyBorder_;
    ListKind listKind_ = ListKind::None; // of the paragraph being read (\pn)
};

// --- laying the tree into a document

class Builder
{
public:
    Builder(const Parser &parser, Document &doc, bool chainLongTables)
        : parser_(parser), doc_(doc), chainLongTables_(chainLongTables)
    {
    }

    // Fills the place at the cursor, the document or one cell, and calls itself through table()
    // for nested tables. depth is 0 for the document and grows by one with each table.
    void items(const std::vector<Item> &list, QTextCursor &cur, int depth)
    {
        // True while the cursor stands in an empty block that the next paragraph can use. That is
        // so at the start of a cell and after a table, since Qt keeps a block behind a table. A
        // new block there would leave an empty line.
        bool fresh = true;
        for (const Item &item : list) {
            if (item.table) {
                if (depth < kMaxTableLevels && table(*item.table, cur, depth))
                    fresh = true;
                continue;
            }
            if (!fresh)
                cur.insertBlock();
            paragraph(item, cur);
            fresh = false;
        }
    }

private:
    // Equal formatting leads to one style in the document's sheet, which is searched before
    // anything is added. A font missing from the table becomes Arial and a missing colour black,
    // while a missing background stays invalid.
    int textStyle(const CharProps &c)
    {
        TextStyle s;
        s.fontName = parser_.fontName(c.font);
        if (s.fontName.isEmpty())
            s.fontName = QStringLiteral("Arial");
        s.name = s.fontName;
        s.size = c.halfPoints / 2.0;
        s.bold = c.bold;
        s.italic = c.italic;
        s.underline = c.underline;
        s.strikeOut = c.strike;
        const QColor fg = parser_.color(c.color);
        s.color = fg.isValid() ? fg : QColor(Qt::black);
        s.background = parser_.color(c.background);
        return doc_.findOrAddTextStyle(s);
    }

    int paraStyle(const ParaProps &p)
    {
        ParaStyle s;
        // Indexed by the value of Align, so the names must keep its order.
        static const char *const names[] = {"Left", "Centered", "right", "justify"};
        s.align = p.align;
        s.name = QString::fromLatin1(names[int(p.align)]);
        // Twips to points: an indent of 720 is 36 pt.
        s.leftIndent = p.left / 20.0;
        s.rightIndent = p.right / 20.0;
        s.firstIndent = p.first / 20.0;
        s.spaceBefore = p.before / 20.0;
        s.spaceAfter = p.after / 20.0;
        // Multiples of single spacing (\slmult1); exact or least heights are kept single.
        if (p.lineMultiple && p.lineTwips > 0)
            s.lineSpacing = std::clamp(p.lineTwips * 100 / 240, 50, 500);
        s.background = parser_.color(p.fill);
        for (int i = 0; i < 4; ++i)
            if (p.borders[i].set && p.borders[i].width > 0) {
                // Bits 0 to 3 are left, top, right and bottom, the order of the array. The style
                // has one width and one colour for its sides, so the last side that has a line
                // decides them.
                s.borderSides |= 1 << i;
                s.borderWidth = std::max(0.5, p.borders[i].width * kLayoutDpi / 1440.0);
                if (QColor c = parser_.color(p.borders[i].color); c.isValid())
                    s.borderColor = c;
            }
        return doc_.findOrAddParaStyle(s);
    }

    // An empty paragraph with a line below only: how a horizontal line travels in RTF.
    static bool isHorizontalLine(const Item &item)
    {
        const Border *b = item.para.borders;
        return item.runs.empty() && b[3].set && b[3].width > 0 && !(b[0].set && b[0].width > 0) &&
               !(b[1].set && b[1].width > 0) && !(b[2].set && b[2].width > 0);
    }

    void paragraph(const Item &item, QTextCursor &cur)
    {
        ParaProps props = item.para;
        // The lower border is taken out of the style, or the line would be there twice: as the
        // paragraph's border and as the horizontal line set in the block's properties below.
        const bool line = isHorizontalLine(item);
        if (line)
            props.borders[3] = Border{};
        QTextBlockFormat bf = doc_.blockFormat(paraStyle(props));
        if (item.para.pageBreak)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (line) {
            const QColor color = parser_.color(item.para.borders[3].color);
            bf.setProperty(kHorizontalLine, color.isValid() ? color : QColor(Qt::black));
            bf.setProperty(kHorizontalLineWidth,
                           std::max(1.0, item.para.borders[3].width * kLayoutDpi / 1440.0));
            bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
        }
        // Block format first, list after it: Qt keeps a block's membership in a list in its block
        // format, and setting the format later would put that at risk.
        cur.setBlockFormat(bf);
        doc_.setBlockTextStyle(cur, textStyle(item.blockChar));
        // Paragraphs of one kind of list in a row make one list.
        if (item.para.list != ListKind::None) {
            // The list goes on only if the block directly before was put into it and the kind is
            // the same. An ordinary paragraph or a table between them starts a new list.
            if (list_ && lastList_ == item.para.list && listBlock_ == cur.block().previous())
                list_->add(cur.block());
            else
                list_ = cur.createList(listFormat(item.para.list));
            lastList_ = item.para.list;
            listBlock_ = cur.block();
        }
        for (const Run &run : item.runs) {
            if (run.isPicture) {
                doc_.insertPicture(cur, run.picture, run.size);
                continue;
            }
            QTextCharFormat f = doc_.charFormat(textStyle(run.props));
            // Links and raised or lowered text are not part of the text style, so they are put on
            // top of its format.
            if (!run.href.isEmpty())
                f.setAnchorHref(run.href);
            if (run.props.vertical == 1)
                f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            else if (run.props.vertical == 2)
                f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            cur.insertText(run.text, f);
        }
    }

    // A cell in the table's common grid with its spans. The pointers lead into the tree, which
    // must stay unchanged until the table is filled. `cell` is null for a definition without
    // contents.
    struct Placed
    {
        int row, col, rowSpan, colSpan;
        const Cell *cell;
        const CellDef *def;
    };

    // RTF gives each row its own cell edges; the table's columns are all edges together.
    bool table(const RtfTable &t, QTextCursor &cur, int depth)
    {
        // With edges at 2000 and 4000 in one row and 1000 and 4000 in the next, the table gets
        // edges 1000, 2000 and 4000: three columns of 1000, 1000 and 2000 twips. The first cell of
        // the first row then spans two of them. Edges are at least 1, as a row starts at 0 and the
        // first column needs some width.
        std::set<int> edgeSet;
        for (const Row &r : t.rows)
            for (const CellDef &d : r.def.cells)
                edgeSet.insert(std::max(1, d.right));
        std::vector<int> edges(edgeSet.begin(), edgeSet.end());
        size_t widest = 0;
        for (const Row &r : t.rows)
            widest = std::max(widest, r.cells.size());
        if (edges.empty())
            for (size_t i = 1; i <= widest; ++i)
                edges.push_back(int(i) * 1440);
        // A table without columns or with too many different edges is left out, and the rest of
        // the document is still built.
        if (edges.empty() || edges.size() > size_t(kMaxColumns))
            return false;
        const int cols = int(edges.size());
        const int rows = int(t.rows.size());

        std::vector<Placed> placed;
        // For each place in the grid the index in `placed` of the cell that covers it, or -1.
        // placeRow finds the neighbours for merging through it.
        std::vector<std::vector<int>> owner(rows, std::vector<int>(cols, -1));
        for (int r = 0; r < rows; ++r)
            placeRow(t.rows[r], r, edges, placed, owner);

        QTextTableFormat tf;
        QList<QTextLength> widths;
        for (int c = 0; c < cols; ++c)
            widths.append(QTextLength(QTextLength::FixedLength,
                                      (edges[c] - (c ? edges[c - 1] : 0)) * kLayoutDpi / 1440.0));
        tf.setColumnWidthConstraints(widths);
        // One part that starts at row 0, that is, the table undivided, unless a chain is asked
        // for. Nested tables are not divided.
        std::vector<int> cuts{0};
        if (chainLongTables_ && depth == 0) {
            // For an editor a long table is a chain of shorter ones (table_chain.h).
            std::vector<MergedDown> merges;
            // Cells that reach over several rows are reported, so that chainCuts knows them when
            // it chooses where to divide.
            for (const Placed &p : placed)
                if (p.rowSpan > 1)
                    merges.push_back({p.row, p.rowSpan});
            cuts = chainCuts(rows, merges);
        }
        // Cells are placed row by row: each part takes the next of them.
        auto next = placed.cbegin();
        for (size_t i = 0; i < cuts.size(); ++i) {
            const int end = i + 1 < cuts.size() ? cuts[i + 1] : rows;
            const auto last =
                std::find_if(next, placed.cend(), [end](const Placed &p) { return p.row >= end; });
            // The block where the cursor stands before the insertion stays in front of the new
            // table. From the second part on it is the seam between two parts and gets its own
            // format.
            const int seam = cur.position();
            QTextTable *qt = cur.insertTable(end - cuts[i], cols, tf);
            tablePart(t, qt, next, last, cuts[i], depth);
            // After tablePart, because the continuing format is made from the one the table has
            // received there.
            if (i > 0) {
                qt->setFormat(continuingFormat(qt->format()));
                QTextCursor(cur.document()->findBlock(seam)).setBlockFormat(seamFormat(0));
            }
            next = last;
            // Out of the last cell into the block behind the table, where the next part or
            // paragraph goes.
            cur = qt->lastCursorPosition();
            cur.movePosition(QTextCursor::NextBlock);
        }
        return true;
    }

    // The look of a table and its cells from `first` on to `last`, whose rows start at
    // `firstRow`.
    void tablePart(const RtfTable &t, QTextTable *qt, std::vector<Placed>::const_iterator first,
                   std::vector<Placed>::const_iterator last, int firstRow, int depth)
    {
        Table table(&doc_, qt);
        table.initClassic(1, 0, 0, 0);
        lookFromRtf(table, t);
        // Merging comes before filling: cells are joined while still empty, and looks and contents
        // then go to the merged cell. Rows are counted from the start of the part, so row 7 in a
        // part that starts at row 5 is row 2.
        for (auto p = first; p != last; ++p)
            if (p->rowSpan > 1 || p->colSpan > 1)
                qt->mergeCells(p->row - firstRow, p->col, p->rowSpan, p->colSpan);
        for (auto p = first; p != last; ++p) {
            cellLook(qt->cellAt(p->row - firstRow, p->col), *p->def);
            if (p->cell) {
                QTextCursor cc = qt->cellAt(p->row - firstRow, p->col).firstCursorPosition();
                items(p->cell->items, cc, depth + 1);
            }
        }
    }

    void placeRow(const Row &row, int r, const std::vector<int> &edges, std::vector<Placed> &placed,
                  std::vector<std::vector<int>> &owner)
    {
        // Static because Placed keeps a pointer to the definition it was given.
        static const CellDef plain;
        const int cols = int(edges.size());
        int left = 0;
        const size_t n = std::max(row.def.cells.size(), row.cells.size());
        for (size_t i = 0; i < n; ++i) {
            const CellDef &def = i < row.def.cells.size() ? row.def.cells[i] : plain;
            const int right = i < row.def.cells.size() ? std::max(1, def.right) : edges.back();
            // The first column is the one after the edge where the cell starts, the last is the
            // one that ends at its right edge. With edges 1000, 2000 and 4000, a cell from 2000 to
            // 4000 gets c0 = 2 and c1 = 2, one from 0 to 2000 gets 0 and 1.
            int c0 = int(std::upper_bound(edges.begin(), edges.end(), left) - edges.begin());
            int c1 = int(std::lower_bound(edges.begin(), edges.end(), right) - edges.begin());
            c1 = std::min(c1, cols - 1);
            // The left side does not move back if a row gives its edges out of order. A cell that
            // gets no width this way covers no column and is passed over.
            left = std::max(left, right);
            if (c0 >= cols || c1 < c0 || owner[r][c0] >= 0)
                continue;
            const Cell *content = i < row.cells.size() ? &row.cells[i] : nullptr;
            // A cell merged into its left or upper neighbour widens that one.
            if (def.hMerged && c0 > 0 && owner[r][c0 - 1] >= 0) {
                Placed &p = placed[owner[r][c0 - 1]];
                // A neighbour that came down from a row above is not widened, since its upper rows
                // would not grow with it and the cell would no longer be a rectangle.
                if (p.row == r && p.rowSpan == 1) {
                    p.colSpan = c1 - p.col + 1;
                    for (int c = c0; c <= c1; ++c)
                        owner[r][c] = owner[r][c0 - 1];
                    continue;
                }
            }
            if (def.vMerged && r > 0 && owner[r - 1][c0] >= 0) {
                Placed &p = placed[owner[r - 1][c0]];
                // Only a cell of the same columns that ends directly above is made longer: one at
                // row 2 with a span of 2 is continued by row 4 and then spans 3. When this does
                // not fit, the cell is placed on its own with its contents.
                if (p.col == c0 && p.colSpan == c1 - c0 + 1 && p.row + p.rowSpan == r) {
                    ++p.rowSpan;
                    for (int c = c0; c <= c1; ++c)
                        owner[r][c] = owner[r - 1][c0];
                    continue;
                }
            }
            placed.push_back({r, c0, 1, c1 - c0 + 1, content, &def});
            for (int c = c0; c <= c1; ++c)
                owner[r][c] = int(placed.size()) - 1;
        }
    }

    // Frame from the first row's table borders, cell lines from its first cell, padding from
    // the gap between cells.
    void lookFromRtf(Table &table, const RtfTable &t)
    {
        const RowDef &def = t.rows.front().def;
        if (def.frame.set)
            table.setFrame(def.frame.width * kLayoutDpi / 1440.0, BorderStyle::Flat,
                           colorOr(def.frame.color, Qt::black));
        else
            table.setFrame(0, BorderStyle::Flat, QColor(Qt::black));
        // The first row stands for the table, which has at least one row: the parser does not hand
        // over empty tables. Without cell definitions the temporary Border lives as long as the
        // reference.
        const Border &line = def.cells.empty() ? Border{} : def.cells.front().borders[1];
        table.setCellLines(line.set ? line.width * kLayoutDpi / 1440.0 : 0, BorderStyle::Flat,
                           colorOr(line.color, Qt::black));
        table.setFill(QColor());
        table.setPadding(def.gap * kLayoutDpi / 1440.0);
    }

    QColor colorOr(int index, QColor fallback) const
    {
        QColor c = parser_.color(index);
        return c.isValid() ? c : fallback;
    }

    void cellLook(QTextTableCell cell, const CellDef &def)
    {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        static const QTextCharFormat::VerticalAlignment valign[] = {
            QTextCharFormat::AlignTop, QTextCharFormat::AlignMiddle, QTextCharFormat::AlignBottom};
        // -1 leaves the alignment the cell already has. The numbers 0 to 2 from \clvertalt,
        // \clvertalc and \clvertalb index the array above.
        if (def.valign >= 0)
            f.setVerticalAlignment(valign[std::clamp(def.valign, 0, 2)]);
        if (QColor fill = parser_.color(def.fill); fill.isValid())
            f.setBackground(fill);
        const Border &l = def.borders[0], &t = def.borders[1], &r = def.borders[2],
                     &b = def.borders[3];
        // One side given is enough for the cell to get its own borders on four sides; a side
        // without a line receives an empty brush. With no side given, the cell keeps the lines of
        // the table.
        if (l.set || t.set || r.set || b.set) {
            auto brush = [&](const Border &x) {
                return x.set && x.width > 0 ? QBrush(colorOr(x.color, Qt::black)) : QBrush();
            };
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setLeftBorder(l.width * kLayoutDpi / 1440.0);
            f.setTopBorder(t.width * kLayoutDpi / 1440.0);
            f.setRightBorder(r.width * kLayoutDpi / 1440.0);
            f.setBottomBorder(b.width * kLayoutDpi / 1440.0);
            f.setLeftBorderBrush(brush(l));
            f.setTopBorderBrush(brush(t));
            f.setRightBorderBrush(brush(r));
            f.setBottomBorderBrush(brush(b));
        }
        cell.setFormat(f);
    }

    // Needed for fonts and colours, which the tree knows by number, so the parser must outlive the
    // builder.
    const Parser &parser_;
    Document &doc_;
    const bool chainLongTables_;
    QTextList *list_ = nullptr;
    ListKind lastList_ = ListKind::None;
    QTextBlock listBlock_; // the last paragraph put into list_
};

} // namespace

bool readRtf(const QByteArray &data, Document &doc, QString *error, bool chainLongTables)
{
    // Everything is built in a second document that starts from the styles of `doc` and is swapped
    // in at the end. A failure halfway through leaves `doc` as it was.
    Document scratch(doc.styles());
    try {
        Parser parser(data);
        const std::vector<Item> items = parser.parse();
        // Taken over as a whole: where the file gives no size or margin, the defaults of PageSetup
        // apply and not the former values of `doc`.
        scratch.pageSetup() = parser.page();
        QTextCursor cur(scratch.textDocument());
        Builder(parser, scratch, chainLongTables).items(items, cur, 0);
    } catch (const Failure &f) {
        if (error)
            *error = QStringLiteral("Не удаётся прочитать RTF: %1").arg(f.message);
        return false;
    }
    scratch.moveCaretToStart();
    doc.swap(scratch);
    return true;
}

} // namespace richtext
