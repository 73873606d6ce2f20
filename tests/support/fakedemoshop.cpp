/*
 * Fills a cloud with demo members, member accounts, clerks and reports at construction; load then
 * reads a data folder into the same cloud.
 */
#include "support/fakedemoshop.h"

#include "support/fakecloud.h"

FakeDemoShop::FakeDemoShop(FakeCloud &cloud)
    : m_cloud(cloud)
    , m_members(cloud)
    , m_memberAccounts(cloud, m_members)
    , m_clerks(cloud)
    , m_reports(cloud)
{
    m_members.addDemoMembers();
    m_memberAccounts.addDemoAccounts();
    m_clerks.addDemoClerks();
    m_reports.addDemoReports();
}

bool FakeDemoShop::load(const QString &folder, QString *error)
{
    return m_cloud.loadFolder(folder, error);
}
