// A second workstation for the tests of stored definitions:
//   reports_station lock <table.dbf> <recno>
//       locks the record, answers "ok" and holds it until its input closes;
//   reports_station save <base folder> <text>
//       opens the base, answers "ok", then for every key it reads saves the text under it with
//       SavePS and answers "saved" or "failed", with the messages it was given;
//   reports_station append <base folder> <count>
//       opens the report list, answers "ok", and at the first line it reads presses "Новый"
//       <count> times, answering each new row's number (or "error" and the messages).
#include "reports/definitions/definition_record.h"
#include "reports/definitions/saved_parms.h"
#include "reports/list/definition_list.h"
#include "reports/list/new_row_form.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

int lock(const char *path, const char *recno)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = path;
    o.openIndex = false;
    try {
        auto table = env.open(o);
        if (!table->lockRecord(uint32_t(std::stoul(recno)))) {
            std::cout << "error locked" << std::endl;
            return 1;
        }
        std::cout << "ok" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    } catch (const std::exception &e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

int save(const char *folder, const char *text)
{
    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString base = QString::fromLocal8Bit(folder);
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    std::cout << "ok" << std::endl;
    std::string key;
    while (std::getline(std::cin, key)) {
        if (reports::SavePS(dm, QString::fromLocal8Bit(key.c_str()), QString::fromLocal8Bit(text)))
            std::cout << "saved";
        else
            std::cout << "failed";
        for (const common::MessageRequest &m : messenger.messages)
            std::cout << " | " << m.text.toStdString();
        messenger.messages.clear();
        std::cout << std::endl;
    }
    return 0;
}

int append(const char *folder, const char *count)
{
    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString base = QString::fromLocal8Bit(folder);
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    reports::DefinitionList list(dm, messenger, QStringLiteral("ot"));
    if (!list.Load()) {
        std::cout << "error open" << std::endl;
        return 1;
    }
    std::cout << "ok" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0, n = std::stoi(count); i < n; ++i) {
        const reports::NewRowForm form(list);
        const int recNo = list.AppendRow(form.request());
        const std::optional<reports::ReportDefinition> row =
            recNo ? reports::LoadDefinition(dm, recNo) : std::nullopt;
        if (!row) {
            std::cout << "error";
            for (const common::MessageRequest &m : messenger.messages)
                std::cout << " | " << m.text.toStdString();
            std::cout << std::endl;
            return 1;
        }
        std::cout << row->NO_OT << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "lock") == 0)
        return lock(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "save") == 0)
        return save(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "append") == 0)
        return append(argv[2], argv[3]);
    return 2;
}
