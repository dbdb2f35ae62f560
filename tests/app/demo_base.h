// The demonstration base, written once per test program beside the empty one.
#pragma once

#include "base_writer.h"
#include "demo_source.h"

#include <QString>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace apptest {

inline const QString &demoBase()
{
    struct Generated
    {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("app_test_demo_" + std::to_string(::getpid()));
        Generated()
        {
            std::filesystem::remove_all(path);
            mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
            mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
            mkbase::writeBase(source, path);
        }
        ~Generated() { std::filesystem::remove_all(path); }
        QString text = QString::fromStdString(path.string());
    };
    static const Generated base;
    return base.text;
}

} // namespace apptest
