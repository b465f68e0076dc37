#pragma once

// The document extraction in the application: the invoice and work-order readers of the hosted
// model, offered when the installation has the model's key (QUORVANE_GEMINI_KEY); the in-process
// stand-ins when a local run asks for them (QUORVANE_DOCUMENT_EXTRACTION=fake); none otherwise.

namespace quorvane {

class AppModules;

void registerExtractionModule(AppModules& modules);

} // namespace quorvane
