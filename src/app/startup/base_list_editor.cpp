#include "app/startup/base_list_editor.h"

#include "common/text_routines.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "xbase/table.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace app {

namespace {

QString fieldText(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? QString::fromStdString(t.text(i)).trimmed() : QString();
}

void setField(xbase::Table &t, const char *field, const QString &value)
{
    const int i = t.fieldIndex(field);
    if (i >= 0)
        t.setText(i, value.toStdString());
}

} // namespace

BaseListEditor::BaseListEditor(data::TDMform &dm, data::TableObject &table) : dm_(dm), table_(table)
{
}

BaseListEditor::~BaseListEditor()
{
    close();
}

bool BaseListEditor::open()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("COMMONDB\\");
    r.name = QStringLiteral("SETUP");
    r.oem = false;
    return dm_.OpenApDBF(table_, r).ok();
}

void BaseListEditor::close()
{
    if (table_.isOpen())
        dm_.CloseTable(table_);
}

std::vector<BaseEntry> BaseListEditor::entries()
{
    std::vector<BaseEntry> out;
    if (!table_.isOpen())
        return out;
    xbase::Table &t = *table_.get();
    for (t.goTop(); !t.eof(); t.skip())
        out.push_back({t.recno(), fieldText(t, "NAME"), fieldText(t, "PATH")});
    return out;
}

BaseEntry BaseListEditor::entry(uint32_t recno)
{
    for (const BaseEntry &e : entries())
        if (e.recno == recno)
            return e;
    return {};
}

QString BaseListEditor::flags()
{
    if (!table_.isOpen())
        return {};
    xbase::Table &t = *table_.get();
    t.goTop();
    return t.eof() ? QString() : fieldText(t, "FLAGS");
}

bool BaseListEditor::positionFlag(int position)
{
    return common::TextToBool(flags().mid(position - 1, 1));
}

void BaseListEditor::setFlags(const QString &flags)
{
    if (!table_.isOpen())
        throw std::runtime_error("список информационных баз не открыт");
    xbase::Table &t = *table_.get();
    t.goTop();
    if (t.eof())
        return;
    try {
        t.edit();
        setField(t, "FLAGS", flags);
        t.post();
    } catch (...) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        throw;
    }
}

bool BaseListEditor::canAdd()
{
    return positionFlag(2);
}

bool BaseListEditor::canEdit()
{
    return positionFlag(3);
}

bool BaseListEditor::canDelete()
{
    return positionFlag(4) && count() >= 2;
}

uint32_t BaseListEditor::active()
{
    if (!table_.isOpen())
        return 0;
    xbase::Table &t = *table_.get();
    t.goTop();
    if (t.eof() || t.fieldIndex("ACTIVE") < 0)
        return 0;
    const double n = t.number(t.fieldIndex("ACTIVE"));
    return n > 0 ? uint32_t(n) : 0;
}

QString BaseListEditor::newEntryName()
{
    return QStringLiteral("Информационная база #") + QString::number(count() + 1);
}

QString BaseListEditor::choose(uint32_t recno)
{
    const BaseEntry chosen = entry(recno);
    const QString folder = folderOf(chosen.path);
    if (chosen.recno == 0 || folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    try {
        xbase::Table &t = *table_.get();
        t.goTop();
        t.edit();
        t.setNumber(t.fieldIndex("ACTIVE"), recno);
        t.post();
    } catch (const std::exception &e) {
        fail(e); // the choice stands even when it cannot be remembered
    }
    return folder;
}

uint32_t BaseListEditor::add(const QString &name, const QString &folder)
{
    try {
        xbase::Table &t = *table_.get();
        const uint32_t recno = t.append();
        setField(t, "NAME", name);
        setField(t, "PATH", storedPath(folder));
        t.post();
        return recno;
    } catch (const std::exception &e) {
        fail(e);
        return 0;
    }
}

bool BaseListEditor::edit(uint32_t recno, const QString &name, const QString &folder)
{
    try {
        xbase::Table &t = *table_.get();
        t.goTo(recno);
        t.edit();
        setField(t, "NAME", name);
        setField(t, "PATH", storedPath(folder));
        t.post();
        return true;
    } catch (const std::exception &e) {
        fail(e);
        return false;
    }
}

QString BaseListEditor::deleteQuestion(const QString &name)
{
    return QStringLiteral("Информационная база \"") + name +
           QStringLiteral("\" будет удалена !!!\rПодтвердите удаление!");
}

bool BaseListEditor::remove(uint32_t recno)
{
    const std::vector<BaseEntry> all = entries();
    if (all.size() < 2)
        return false;
    try {
        xbase::Table &t = *table_.get();
        const bool first = all.front().recno == recno;
        t.goTop();
        const QString listFlags = fieldText(t, "FLAGS");
        const QString listActive = fieldText(t, "ACTIVE");
        t.goTo(recno);
        t.remove();
        if (first) {
            // The list's settings live in whichever row is first.
            t.goTo(all[1].recno);
            t.edit();
            setField(t, "FLAGS", listFlags);
            setField(t, "ACTIVE", listActive);
            t.post();
        }
        return true;
    } catch (const std::exception &e) {
        fail(e);
        return false;
    }
}

QString BaseListEditor::storedPath(const QString &folder) const
{
    return data::StoredBasePath(folder, dm_.ProgramFolder());
}

QString BaseListEditor::folderOf(const QString &stored) const
{
    return data::BaseFolderOf(stored, dm_.ProgramFolder());
}

void BaseListEditor::fail(const std::exception &e)
{
    if (table_.isOpen() && table_->state() != xbase::Table::State::Browse)
        table_->cancel();
    dm_.messenger().ErrorBox(nullptr, QStringLiteral("Не могу записать в список баз: ") +
                                          QString::fromUtf8(e.what()));
}

} // namespace app
