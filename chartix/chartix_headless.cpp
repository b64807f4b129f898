// The plotting service without windows: serves "CHARTIX" over plots kept in
// memory. Used where no display is wanted (tests, batch checks).
#include "aktext.h"
#include "chartix_dde.h"
#include "fileio.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    QCoreApplication app(argc, argv);
    appkit::UseCNumbers();
    plotproto::PlotDocumentList documents;
    CDDEPlotServer server(documents);
    std::string reason;
    switch (server.Register(&reason)) {
        case CDDEServer::Registration::AlreadyRunning: return 0;
        case CDDEServer::Registration::Failed:
            std::fprintf(stderr, "%s: %s (%s)\n", dde::kErrorCaption, dde::ErrorText(dde::kErrorRegistration),
                         reason.c_str());
            return 1;
        case CDDEServer::Registration::Registered: break;
    }
    return app.exec();
}
