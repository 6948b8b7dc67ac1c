// AVWizard: the camera and sound set-up tool, in the program's skin. VLKCHAT_SCREENSHOT names a
// file to write a picture of the window to, after which the tool ends.
#include "base/DebugLog.h"
#include "media/ui/frmAVWizard.h"
#include "shell/AppPath.h"
#include "shell/ui/GlobalDM.h"
#include "shell/ui/Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdlib>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vlk::InitDebugLog("AVWizard");
    const std::string appPath = vlk::AppPath();
    const QString icon = QString::fromStdString(appPath) + "Picture/vlkchat.png";
    if (QFile::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
    vlk::TGlobalDM dm(appPath);
    std::unique_ptr<vlk::Screenshot> screenshot;
    if (const char* file = std::getenv("VLKCHAT_SCREENSHOT"); file && *file) {
        screenshot = std::make_unique<vlk::Screenshot>(QString::fromLocal8Bit(file));
        screenshot->OfFirstWindow();
    }
    vlk::TfrmAVWizard wizard(appPath);
    wizard.show();
    return app.exec();
}
