// Cost of one QR symbol as the nutrition slip asks for it: a 300-byte link at level H with the
// version and the mask chosen automatically (all eight masks scored).
//
//   bench_qrencoder [rounds]     (default 200; prints the best and the mean time of one encode)
#include "printing/QrEncoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QByteArray link("https://nutrition.example.com/report?shop=sh0012&order=");
    for (int i = 0; link.size() < 300; ++i)
        link.append(i % 4 == 3 ? '&' : char('a' + i * 7 % 26)).append(QByteArray::number(i * 37));
    link.truncate(300);

    auto qr = std::make_unique<QrEncoder>();
    qint64 best = -1;
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!qr->encode(3, 0, true, -1, link.constData(), link.size())) {
            std::fprintf(stderr, "encode failed\n");
            return 1;
        }
        const qint64 ns = timer.nsecsElapsed();
        total += ns;
        if (best < 0 || ns < best)
            best = ns;
    }
    std::printf("300-byte link, level H, automatic mask: version %d (%d modules), mask %d\n",
        qr->version, qr->symbolSize, qr->maskNumber);
    std::printf(
        "best %.3f ms, mean %.3f ms over %d encodes\n", best / 1e6, total / 1e6 / rounds, rounds);
    return 0;
}
