// Times the pinyin forms of 100,000 goods names, as a full goods synchronisation computes them:
// the first call (which reads the table), then the initials and the full pinyin of every name.
#include "core/pinyin.h"
#include "core/resources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <random>

namespace {

// Names like "康师傅红烧牛肉面 105g*5" built from pieces of real goods names.
QStringList goodsNames(int count)
{
    // The brand, kind and size pieces are split on single spaces, so each piece must be written
    // without spaces of its own.
    const QStringList brands = QStringLiteral(
        "康师傅 统一 农夫山泉 可口可乐 百事 伊利 蒙牛 娃哈哈 旺旺 达利园 青岛 雪花 乐事 奥利奥 "
        "德芙 绿箭 好丽友 三只松鼠 良品铺子 金龙鱼 鲁花 海天 老干妈 心相印 清风 舒肤佳 高露洁")
                                   .split(QLatin1Char(' '));
    const QStringList kinds = QStringLiteral(
        "红烧牛肉面 矿泉水 冰红茶 纯牛奶 酸奶 啤酒 薯片 饼干 巧克力 口香糖 坚果礼盒 花生油 "
        "酱油 辣椒酱 抽纸 香皂 牙膏 绿茶 橙汁 八宝粥 火腿肠 方便面 面包 米饭 鸡蛋 大米 食用盐")
                                  .split(QLatin1Char(' '));
    // The trailing space after 【促销】 makes the split end with an empty piece, so some names end in
    // a bare space with no size.
    const QStringList sizes
        = QStringLiteral("105g*5 550ml 500ml 330ml*6 1L 250g 5kg 100抽 2瓶装 (大) 【促销】 ")
              .split(QLatin1Char(' '));
    // A fixed seed gives the same 100,000 names on every run, so timings from different runs
    // compare the same input.
    std::mt19937 random(20240611);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names << brands.at(int(random() % uint(brands.size())))
                + kinds.at(int(random() % uint(kinds.size()))) + QLatin1Char(' ')
                + sizes.at(int(random() % uint(sizes.size())));
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    posInitResources();
    QTextStream out(stdout);
    const QStringList names = goodsNames(100000);

    QElapsedTimer timer;
    timer.start();
    // The first call is timed on its own so that reading the table does not land in the loops
    // below.
    getPinyinInitials(QStringLiteral("上海"));
    out << "first call (reads the table): " << timer.nsecsElapsed() / 1000000.0 << " ms\n";

    qint64 bytes = 0;
    timer.restart();
    // The sizes of the results are summed and printed at the end, so every call's result is used.
    for (const QString &name : names)
        bytes += getPinyinInitials(name).size();
    // Nanoseconds are divided by 1,000,000.0 to keep fractions of a millisecond, e.g. 1,234,567 ns
    // becomes 1.234567 ms.
    const double initialsMs = timer.nsecsElapsed() / 1000000.0;
    timer.restart();
    for (const QString &name : names)
        bytes += getPinyin(name).size();
    const double fullMs = timer.nsecsElapsed() / 1000000.0;

    // One example name is shown with both forms so the output can be checked by eye.
    out << names.size() << " names, e.g. \"" << names.first() << "\" -> "
        << getPinyinInitials(names.first()) << " / " << getPinyin(names.first()) << "\n";
    out << "initials: " << initialsMs << " ms, full pinyin: " << fullMs << " ms, together "
        << initialsMs + fullMs << " ms (" << bytes << " bytes)\n";
    return 0;
}
