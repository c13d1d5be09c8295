#pragma once

#include <QCoroTask>

// Registrations and start-up steps of the brand library: the build configuration, the design, the
// translations, the assets and the fonts.
namespace ZorvanSetup {
// Lazy singletons: ServiceZorvanBuildConfig, ServiceZorvanBaseUrl, ServiceZorvanDesign,
// ServiceZorvanDebug, Translate, ServiceAssets.
void registerServices();

// In start-up order: the bundled font families, capitals by the design, the translation table,
// the build configuration, the brand assets (which start the brand fonts).
QCoro::Task<> start();
} // namespace ZorvanSetup
