// An information base opened for the tool: the data module with the main tables and the work
// areas' tables, the pay month read from the settings, the employee current, and the language's
// work areas installed for every analyzer made afterwards.
#pragma once

#include "console_messenger.h"

#include "data/data_module.h"
#include "lang/tables/base_work_areas.h"
#include "xbase/environment.h"

#include <QString>

#include <memory>

class BaseSession
{
public:
    BaseSession();
    ~BaseSession();
    BaseSession(const BaseSession &) = delete;
    BaseSession &operator=(const BaseSession &) = delete;

    // Enters the base in `folder` (shared use, held until the session ends), opens it and makes
    // it the current folder. With a personnel number the
    // employee is made current in SPRRAB. False with `error` set when the base cannot be used.
    bool open(const QString &folder, const QString &tn, QString &error);
    data::TDMform &dm() { return *dm_; }
    common::Messenger &messenger() { return messenger_; }

private:
    bool enterBase(const QString &base, QString &error);
    bool readPayMonth(QString &error);
    bool positionEmployee(const QString &tn, QString &error);

    xbase::Environment env_;
    ConsoleMessenger messenger_;
    std::unique_ptr<data::TDMform> dm_;
    std::unique_ptr<lang::BaseWorkAreas> areas_;
};
