#pragma once

// The company document storage of the signed-in account, and the session it checks against. The
// session outlives accounts (it is the application's); the storage is built per account and
// company, and ending it ends the session, so an operation still in flight hands nothing out.

#include "core/auth/AccountProviders.h"
#include "core/runtime/FutureProvider.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"

namespace quorvane {

class DocumentFileSource;

extern const Provider<DocumentSession> documentSessionProvider;

// The document cache in the system's temporary folder; a session that ends takes its folder along.
extern const Provider<DocumentCache> documentCacheProvider;

extern const Provider<CompanyDocumentStorage> companyDocumentStorageProvider;

// The labels the company gave its work-order attachments, each once, trimmed and without empty
// ones; the attach action invalidates it after every attach.
extern const FutureProvider<QStringList> workOrderAttachmentNamesProvider;

class WorkOrderDocumentUploader;

// The uploader of work-order attachments of the signed-in account; after a batch is registered
// the area that implements DocumentsExtensions hears of it.
extern const Provider<WorkOrderDocumentUploader> workOrderDocumentUploaderProvider;

// Stored documents opened through the account's storage and the cache (kind "document").
extern const Provider<DocumentFileSource> documentFileSourceProvider;

} // namespace quorvane
