-- Signed-out callers may look for objects and ask to remove them; no policy admits them, so they
-- find nothing and remove nothing, and get the storage API's answers instead of a privilege error.
grant select, delete on storage.objects to anon;
