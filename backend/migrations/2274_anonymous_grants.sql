-- Signed-out callers use sign-up, sign-in, recovery and public downloads, which the server's auth
-- and storage modules serve without their rights. They need neither the storage tables nor the
-- two helpers granted to them by name; the storage module answers a signed-out caller itself.
REVOKE ALL ON storage.buckets, storage.objects FROM anon;
REVOKE ALL ON FUNCTION app.has_columns(text, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.has_columns(text, text[]) TO authenticated, service_role;
REVOKE ALL ON FUNCTION app.is_rate_map(jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.is_rate_map(jsonb) TO authenticated, service_role;
