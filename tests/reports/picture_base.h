// What the picture programs of the report windows start from: a fresh copy of the demonstration
// base in a temporary folder, a data module on it and a small host for the windows.
#pragma once

#include "fake_window_host.h"

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include "data/data_module.h"
#include "xbase/environment.h"

#include <QTemporaryDir>

#include <filesystem>

namespace reportstest {

class PictureBase
{
public:
    PictureBase()
    {
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
        mkbase::writeBase(source, std::filesystem::path(dir_.path().toStdString()));
        dm.SetBaseFolder(dir_.path());
        host.dm = &dm;
        host.folder = dir_.path();
    }
    PictureBase(const PictureBase &) = delete;
    PictureBase &operator=(const PictureBase &) = delete;

private:
    QTemporaryDir dir_; // made before the rest, removed after it

public:
    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm{env, host.messages, dir_.path()};
};

} // namespace reportstest
