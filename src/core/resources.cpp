/*
 * Registers the compiled pos resources with Q_INIT_RESOURCE through a static helper.
 */
#include "core/resources.h"

#include <QtGlobal>

static void initPosResources()
{
    Q_INIT_RESOURCE(pos);
}

void posInitResources()
{
    initPosResources();
}
