// A lower folder that calls up into a higher one, declaring the function by hand.
int salesFixtureValue();

int coreFixtureValue()
{
    return salesFixtureValue() + 1;
}
