#include "support/membercloud.h"

MemberCloud::MemberCloud()
{
    m_started = cloud.start();
    cloud.useAsRouter();
    m_members = std::make_unique<FakeMembers>(cloud);
    m_members->addDemoMembers();
}

MemberCloud::~MemberCloud() = default;
