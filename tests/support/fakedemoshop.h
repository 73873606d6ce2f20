// The demo shop that tools/fakecloud serves, on a FakeCloud: the demo data folder's login
// account, terminal record, catalogue and pictures (tools/fakecloud/demo), and beside them the
// demo members with their figures and histories (FakeMembers, FakeMemberAccounts), the clerks
// (FakeClerks) and the reports (FakeReports). Tests use it to check what a person trying the till
// against the runnable fake cloud will find.
//
//     FakeCloud cloud;
//     FakeDemoShop demo(cloud);
//     QVERIFY(demo.load(POS_SOURCE_DIR "/tools/fakecloud/demo", &error));
//     QVERIFY(cloud.start());
#pragma once

#include "support/fakeclerks.h"
#include "support/fakememberaccounts.h"
#include "support/fakemembers.h"
#include "support/fakereports.h"

#include <QString>

class FakeCloud;

class FakeDemoShop
{
public:
    // Adds the demo members, clerks and reports to the cloud.
    explicit FakeDemoShop(FakeCloud &cloud);
    FakeDemoShop(const FakeDemoShop &) = delete;
    FakeDemoShop &operator=(const FakeDemoShop &) = delete;

    // Reads the demo data folder into the cloud (FakeCloud::loadFolder). False, with the reason,
    // when it cannot be read.
    bool load(const QString &folder, QString *error = nullptr);

    FakeMembers &members() { return m_members; }
    FakeClerks &clerks() { return m_clerks; }
    FakeReports &reports() { return m_reports; }

private:
    FakeCloud &m_cloud;
    FakeMembers m_members;
    FakeMemberAccounts m_memberAccounts;
    FakeClerks m_clerks;
    FakeReports m_reports;
};
