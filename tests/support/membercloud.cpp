#include "support/membercloud.h"

#include "session/session.h"

MemberCloud::MemberCloud()
{
    m_started = cloud.start();
    cloud.useAsRouter();
    m_members = std::make_unique<FakeMembers>(cloud);
    m_members->addDemoMembers();
}

MemberCloud::~MemberCloud() = default;

void MemberCloud::forgetMemberForms()
{
    RECHARGE_RULE_CACHE = RechargeRule();
    MEMBER_SOURCE_TYPES.clear();
    MEMBER_LEVELS.clear();
    nextCardNumberState = -1;
    NETWORK_UP = true;
    LOCATION_REGION_ID.clear();
    LOCATION_CITY_ID.clear();
}
