#include "session/POS_App.h"

#include "core/ids.h"

POS_App::POS_App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
}

POS_App::~POS_App()
{
    setIdTerminalId(QString());
}

void POS_App::setPosDetail(PosDetail value)
{
    posDetail = std::move(value);
    setIdTerminalId(posDetail.getPos().getId());
}

bool POS_App::eventFilter(QObject *, QEvent *)
{
    return false;
}

void POS_App::setCouponDefinitions(QVector<CouponDefinition> definitions)
{
    couponDefinitions = std::move(definitions);
    couponDefinitionIndex.clear();
    for (const CouponDefinition &definition : qAsConst(couponDefinitions)) {
        const QString id = definition.getId();
        if (idValue(id) != 0)
            couponDefinitionIndex.insert(id, definition);
    }
}

CouponDefinition POS_App::getCouponDefinition(const QString &id) const
{
    return couponDefinitionIndex.value(id, CouponDefinition());
}
