#include "data/index_tags.h"

#include "xbase/table.h"

#include <QFileInfo>

#include <algorithm>

namespace data {

namespace {

// The five tags of SPRRAB, which SPRFL shares.
const std::vector<TagDef> kPersonTags = {
    {"SR_1", "str(TN,6)"},
    {"SR_2", "upper(left(FAM,10))"},
    {"SR_3", "str(COD,10)"},
    {"SR_4", "str(PARENT,10)+str(2-IS_FOLDER,1)+str(TN,6)"},
    {"SR_5", "str(PARENT,10)+str(2-IS_FOLDER,1)+upper(left(FAM,10))"},
};

const std::vector<TableTags> &allTables()
{
    static const std::vector<TableTags> tables = {
        {"SYSFILE", {{"sys1", "NAME"}}},
        {"MANTABLE", {{"MT1", "str(NC,5)+str(DOLJ,5)"}}},
        {"HOLIDAY", {{"HL1", "DTOS(DAT)"}}},
        {"VED",
         {{"ved1", "MES+IDDOC+NUMDOC"},
          {"ved2", "MES+dtos(DATDOC)"},
          {"ved3", "MES+str(NP,5)"},
          {"ved4", "MES+NAME"}}},
        {"KADRS",
         {{"KD1", "dtos(DATP)+PadL(alltrim(NUMP),10,\"0\")"},
          {"KD2", "str(TN,6)+dtos(DATP)"},
          {"KD3", "upper(FIO)+dtos(DATP)"},
          {"KD4", "NUMP+dtos(DATP)"},
          {"KD5", "left(dtos(DATP),4)+PadL(alltrim(NUMP),10,\"0\")"},
          {"KD6", "PARENT+PadL(alltrim(NUMP),10,\"0\")"}}},
        {"PS", {{"PS1", "ID1+str(ID2,5)+str(TN,6)"}}},
        {"SPRRAB", kPersonTags},
        {"SPRFL", kPersonTags},
        {"SPRVOP",
         {{"SVOP_1", "str(VOP,3)"},
          {"SVOP_2", "upper(NAMEO)"},
          {"SVOP_3", "str(COD,10)"},
          {"SVOP_4", "str(PARENT,10)+str(2-IS_FOLDER,1)+str(VOP,3)"},
          {"SVOP_5", "str(PARENT,10)+str(2-IS_FOLDER,1)+upper(NAMEO)"}}},
        {"ZARVX",
         {{"ZAR_1", "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC"},
          {"ZAR_2", "upper(FIO)"},
          {"ZAR_3", "str(NC,3)+str(TN,6)+str(VOP,3)"},
          {"ZAR_4", "str(VOP,3)+str(TN,6)"},
          {"ZAR_5", "str(NP,5)+str(TN,6)"},
          {"ZAR_6", "str(NP,5)+upper(FIO)"}}},
        {"ZARARC", {{"NK_1", "str(TN,6)+MES+str(VOP,3)"}, {"NK_2", "MES+str(TN,6)+str(VOP,3)"}}},
        {"ZARVED",
         {{"ved1", "MES+str(NP,5)+str(TN,6)"},
          {"ved2", "MES+str(NP,5)+upper(FIO)"},
          {"ved3", "MES+str(TN,6)"}}},
        {"STRUC",
         {{"SRC_1", "FILE_COD+str(FIELD_NUMB,6)"},
          {"SRC_2", "FILE_COD+FIELD_NAME"},
          {"SRC_3", "FILE_COD+FIELD_MSG"}}},
        {"IDCOMP", {{"COMP1", "str(ID,5)"}, {"COMP2", "COMPUTER"}}},
        {"SPRONE",
         {{"ONE_1", "ID+str(NPP,10)"}, {"ONE_2", "ID+CODC"}, {"ONE_3", "ID+upper(left(NAME,20))"}}},
        {"SELECT", {{"Sel1", "ID+str(NPP,3)"}}},
        {"MASSOT",
         {{"ot1", "ID+str(NPP,10)"},
          {"ot2", "str(NO_OT,10)"},
          {"ot3", "str(COD,10)"},
          {"ot4", "ID+str(PARENT,10)+str(NPP,10)"},
          {"ot5", "ID+str(PARENT,10)+NAMEOT"}}},
        {"ARCHIV", {{"ARC_1", "str(TN,6)+MES"}, {"ARC_2", "MES+str(TN,6)"}}},
        {"JUROP",
         {{"Jop1", "str(TN,6)+dtos(DAT)"},
          {"Jop2", "dtos(DAT)+str(TIME,5)"},
          {"Jop3", "str(ID,5)"}}},
        {"REGIONS", {{"CODE", "KOD"}, {"NAME", "upper(NAME)"}}},
        {"DISTRICT", {{"CODE", "left(CODE,2)+upper(NAME)"}, {"NAME", "upper(NAME)"}}},
        {"CITY", {{"CODE", "left(CODE,5)+upper(NAME)"}, {"NAME", "upper(NAME)"}}},
        {"VILLAGE", {{"CODE", "left(CODE,8)+upper(NAME)"}, {"NAME", "upper(NAME)"}}},
        {"STREET",
         {{"CODE", "left(CODE,8)+upper(NAME)"},
          {"CODE1", "left(CODE,11)+upper(NAME)"},
          {"NAME", "upper(NAME)"}}},
        {"PARM", {{"Parm1", "dtos(DTTAR)"}}},
        {"KALEN", {{"Kl_1", "str(NKAL,3)+MES"}}},
        {"INFO", {{"Inf1", "ID+NUMBER+str(NPP,10)"}, {"Inf2", "ID+NUMBER+dtos(DAT)"}}},
        // Read by locating rows, without tags: a stray index file of theirs holds nothing.
        {"ZSETUP", {}},
        {"USERS", {}},
        {"FORMS", {}},
        {"SETUP", {}},
    };
    return tables;
}

const TableTags &journalTags()
{
    static const TableTags tags{"JUR", {{"JUR1", "str(TN,6)"}, {"JUR2", "FIO"}}};
    return tags;
}

// JUR followed by the journal's number; JUROP is the operations journal with tags of its own.
bool isJournalName(const QString &bare)
{
    if (bare.size() < 4 || !bare.startsWith(QLatin1String("JUR")))
        return false;
    for (int i = 3; i < bare.size(); ++i)
        if (!bare[i].isDigit())
            return false;
    return true;
}

} // namespace

QString BareTableName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(n).completeBaseName().toUpper();
}

const TableTags *FindTableTags(const QString &tableName)
{
    const QString bare = BareTableName(tableName);
    for (const TableTags &t : allTables())
        if (t.table == bare)
            return &t;
    if (isJournalName(bare))
        return &journalTags();
    return nullptr;
}

QString IndexTitle(const QString &tableName)
{
    static const std::vector<std::pair<const char *, const char *>> titles = {
        {"SPRRAB", "справочника работников"},
        {"SPRFL", "предварительный список"},
        {"SPRVOP", "справочник видов оплат"},
        {"ZARARC", "архив начислений"},
        {"ZARVX", "начисления расчетного месяца"},
        {"ARCHIV", "архив данных"},
        {"KADRS", "кадровые приказы"},
        {"KALEN", "рабочие календари"},
        {"MASSOT", "отчеты"},
        {"SPRONE", "единый справочник"},
        {"STRUC", "структуры"},
        {"FORMS", "формы"},
        {"IDCOMP", "файла компьютеров в сети"},
        {"SELECT", "фильтры"},
    };
    const QString bare = BareTableName(tableName);
    for (const auto &[name, title] : titles)
        if (bare == QLatin1String(name))
            return QString::fromUtf8(title);
    return {};
}

QString IndexCaption(const QString &tableName)
{
    return QStringLiteral("Восстановление ") + IndexTitle(tableName);
}

common::ProgressTexts IndexProgressTexts(const QString &tableName)
{
    const QString caption = IndexCaption(tableName);
    return {
        caption, tableName + QStringLiteral(".DBF"), QStringLiteral("Реиндексация файла..."), {}};
}

namespace {

// The one gauge of a table's tags: tag k moves it from 100 * k to 100 * (k + 1).
class TagGauge
{
public:
    TagGauge(common::ProgressSink *progress, int count) : progress_(progress)
    {
        if (progress_ && count > 0) {
            progress_->setMaximum(100 * count);
            progress_->setPosition(0);
        }
    }
    void at(int tag, int percent) const
    {
        if (progress_)
            progress_->setPosition(100 * tag + percent);
    }
    explicit operator bool() const { return progress_ != nullptr; }

private:
    common::ProgressSink *progress_;
};

} // namespace

void BuildTags(xbase::Table &table, const TableTags &tags, common::ProgressSink *progress)
{
    const int count = int(tags.tags.size());
    const TagGauge gauge(progress, count);
    for (int k = 0; k < count; ++k) {
        xbase::TagProgress onPercent;
        if (gauge)
            onPercent = [&gauge, k](const std::string &, int percent) { gauge.at(k, percent); };
        table.createTag(tags.tags[k].name, tags.tags[k].expression, false, onPercent);
        gauge.at(k, 100);
    }
}

void RebuildTags(xbase::Table &table, const std::vector<xbase::TagInfo> &tags,
                 common::ProgressSink *progress)
{
    const TagGauge gauge(progress, int(tags.size()));
    xbase::TagProgress onPercent;
    if (gauge)
        onPercent = [&gauge, &tags](const std::string &name, int percent) {
            for (size_t k = 0; k < tags.size(); ++k)
                if (QString::fromStdString(tags[k].name)
                        .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                    gauge.at(int(k), percent);
        };
    table.reindex(tags, onPercent);
    gauge.at(int(tags.size()) - 1, 100);
}

std::vector<xbase::TagInfo> TagInfos(const TableTags &tags)
{
    std::vector<xbase::TagInfo> out;
    for (const TagDef &d : tags.tags) {
        xbase::TagInfo t;
        t.name = d.name;
        t.expression = d.expression;
        out.push_back(std::move(t));
    }
    return out;
}

bool TagOrderOk(const std::vector<std::string> &tagNames, const QString &tableName)
{
    static const std::vector<std::pair<QString, QStringList>> checks = {
        {"ZARVX", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5"}},
        {"REGIONS", {"CODE", "NAME"}},
        {"STREET", {"CODE", "CODE1", "NAME"}},
    };
    const QString bare = BareTableName(tableName);
    for (const auto &[table, required] : checks) {
        if (table != bare)
            continue;
        if (tagNames.size() < size_t(required.size()))
            return false;
        for (int i = 0; i < required.size(); ++i)
            if (QString::fromStdString(tagNames[size_t(i)]).toUpper() != required[i])
                return false;
        return true;
    }
    return true;
}

QStringList MissingTags(const std::vector<std::string> &tagNames, const QString &tableName)
{
    QStringList missing;
    const TableTags *list = FindTableTags(tableName);
    if (!list)
        return missing;
    for (const TagDef &d : list->tags) {
        const QString wanted = QString::fromLatin1(d.name);
        const bool there = std::any_of(tagNames.begin(), tagNames.end(), [&](const auto &n) {
            return QString::fromStdString(n).compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (!there)
            missing << wanted;
    }
    return missing;
}

bool TagsComplete(const std::vector<std::string> &tagNames, const QString &tableName)
{
    return TagOrderOk(tagNames, tableName) && MissingTags(tagNames, tableName).isEmpty();
}

} // namespace data
