#include "devices/CameraCapture.h"

#include "core/logging.h"
#include "devices/CameraModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QMutex>
#include <QTimer>

namespace {

const QString UNAVAILABLE = QStringLiteral("摄像头不可用:");

QMutex sourceMutex;
QString cameraSource = QStringLiteral("v4l2src");

QMutex moduleMutex;
QString moduleFileOverride;
const CameraModule *loadedModule = nullptr; // until another module file is set

// The module's file name on this system ("libposcamera.so" on Linux, "poscamera.dll" on Windows).
QString moduleFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("poscamera.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libposcamera.dylib");
#else
    return QStringLiteral("libposcamera.so");
#endif
}

// The loaded module; null with the reason in *error when it cannot be loaded. A failure is not
// kept: the next use tries again. The library stays loaded for the life of the process.
const CameraModule *cameraModule(QString *error)
{
    {
        // Every frame comes here: a loaded module is handed out without looking for its file.
        QMutexLocker lock(&moduleMutex);
        if (loadedModule)
            return loadedModule;
    }
    const QString file = CameraCapture::moduleFile();
    QMutexLocker lock(&moduleMutex);
    if (loadedModule)
        return loadedModule;
    QLibrary library(file);
    if (!library.load()) {
        *error = library.errorString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<CameraModuleEntry>(library.resolve(CAMERA_MODULE_ENTRY));
    const CameraModule *module = entry ? entry() : nullptr;
    if (!module) {
        *error = QStringLiteral("%1: no %2").arg(file, QLatin1String(CAMERA_MODULE_ENTRY));
        return nullptr;
    }
    loadedModule = module;
    return module;
}

} // namespace

void CameraCapture::setSourceDescription(const QString &description)
{
    QMutexLocker lock(&sourceMutex);
    cameraSource = description;
}

QString CameraCapture::sourceDescription()
{
    QMutexLocker lock(&sourceMutex);
    return cameraSource;
}

QString CameraCapture::moduleFile()
{
    {
        QMutexLocker lock(&moduleMutex);
        if (!moduleFileOverride.isEmpty())
            return moduleFileOverride;
    }
    // A till installed in a folder of its own has the module beside it; one run from a copy of the
    // executable (scripts/run, the benchmarks) finds it where the build put it.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(moduleFileName());
#ifdef POS_CAMERA_MODULE_DIR
    if (!QFileInfo::exists(beside))
        return QDir(QStringLiteral(POS_CAMERA_MODULE_DIR)).filePath(moduleFileName());
#endif
    return beside;
}

void CameraCapture::setModuleFile(const QString &file)
{
    QMutexLocker lock(&moduleMutex);
    moduleFileOverride = file;
    loadedModule = nullptr; // the next use loads the module from that file
}

CameraCapture::CameraCapture(QObject *parent)
    : QObject(parent)
    , busWatch(new QTimer(this))
{
    connect(busWatch, &QTimer::timeout, this, &CameraCapture::checkPipeline);
}

CameraCapture::~CameraCapture()
{
    stop();
    pipeline.reset();
    // A frame presented just before the stop may still be queued for the receiver.
    if (surface)
        surface->deleteLater();
}

void CameraCapture::connectFrames(QObject *frameReceiver, const char *frameSlot)
{
    receiver = frameReceiver;
    slot = frameSlot;
    if (surface)
        connect(surface, SIGNAL(sign_captureFrame(QVideoFrame)), receiver, slot.constData());
}

bool CameraCapture::load()
{
    if (pipeline)
        return true;
    QString error;
    const CameraModule *module = cameraModule(&error);
    if (!module) {
        POS_LOG(UNAVAILABLE + error);
        return false;
    }
    surface = module->createSurface();
    pipeline.reset(module->createPipeline(surface));
    if (receiver)
        connect(surface, SIGNAL(sign_captureFrame(QVideoFrame)), receiver, slot.constData());
    return true;
}

bool CameraCapture::start()
{
    if (!load())
        return false;
    QString error;
    if (!pipeline->start(sourceDescription(), &error)) {
        POS_LOG(UNAVAILABLE + error);
        return false;
    }
    busWatch->start(500);
    return true;
}

void CameraCapture::stop()
{
    busWatch->stop();
    if (pipeline)
        pipeline->stop();
}

bool CameraCapture::isRunning() const
{
    return pipeline && pipeline->isRunning();
}

// Errors on the camera's bus (a camera unplugged) stop the capture.
void CameraCapture::checkPipeline()
{
    QString error;
    if (!pipeline || !pipeline->checkStopped(&error))
        return;
    busWatch->stop();
    if (!error.isEmpty())
        POS_LOG(QStringLiteral("摄像头已停止:") + error);
}

bool CameraCapture::readFrame(
    const QVideoFrame &frame, const std::function<void(const QImage &)> &use)
{
    QString error;
    const CameraModule *module = cameraModule(&error);
    if (!module) {
        POS_LOG(UNAVAILABLE + error);
        return false;
    }
    return module->readFrame(frame, use);
}

QString decodeBarcodeImage(const QImage &image)
{
    QString error;
    const CameraModule *module = cameraModule(&error);
    if (!module) {
        POS_LOG(UNAVAILABLE + error);
        return QString();
    }
    return module->decode(image);
}
