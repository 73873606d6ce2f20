// A higher folder that uses lower ones: allowed.
int coreFixtureValue();
int membersFixtureValue();

int salesFixtureValue()
{
    return 2;
}

int salesFixtureSum()
{
    return coreFixtureValue() + membersFixtureValue();
}
