-- Buckets and objects of the storage service. The bytes live in the server's data folder under the
-- object's `version`; this table holds the names, metadata and the row-level security that decides
-- who reads, writes and removes which object. The server runs every storage request as the caller,
-- so these policies are the whole of the access check.

create schema if not exists storage;
grant usage on schema storage to anon, authenticated, service_role;

create table if not exists storage.buckets (
    id text primary key,
    name text not null unique,
    public boolean not null default false,
    file_size_limit bigint check (file_size_limit is null or file_size_limit > 0),
    allowed_mime_types text[],
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create table if not exists storage.objects (
    id uuid primary key default gen_random_uuid(),
    bucket_id text not null references storage.buckets (id),
    name text not null,
    owner uuid default auth.uid(),
    -- Names the file on disk; a new upload of the same name gets a new version.
    version uuid not null,
    metadata jsonb not null default '{}'::jsonb,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    last_accessed_at timestamptz not null default now(),
    constraint objects_bucket_id_name_key unique (bucket_id, name)
);
-- Prefix listings compare bytes, not the locale's collation.
create index if not exists objects_bucket_name_prefix_idx on storage.objects (bucket_id, name collate "C");

-- Resumable (tus) uploads in progress. Read and written by the server only; the caller's right to
-- create the object is checked against storage.objects when the upload starts and when it ends.
create table if not exists storage.resumable_uploads (
    id uuid primary key,
    owner text not null, -- the user id, empty for service_role
    owner_role text not null,
    bucket_id text not null references storage.buckets (id) on delete cascade,
    name text not null,
    upload_length bigint not null check (upload_length >= 0),
    content_type text not null,
    cache_control text not null,
    upsert boolean not null default false,
    metadata text not null default '',
    created_at timestamptz not null default now(),
    expires_at timestamptz not null
);
create index if not exists resumable_uploads_expiry_idx on storage.resumable_uploads (expires_at);

-- The path helpers of the hosted service, for policies written against it.
create or replace function storage.foldername(name text) returns text[]
    language sql immutable strict parallel safe
as $$ select (string_to_array(name, '/'))[1:greatest(cardinality(string_to_array(name, '/')) - 1, 0)] $$;

create or replace function storage.filename(name text) returns text
    language sql immutable strict parallel safe
as $$ select (string_to_array(name, '/'))[cardinality(string_to_array(name, '/'))] $$;

create or replace function storage.extension(name text) returns text
    language sql immutable strict parallel safe
as $$ select case when storage.filename(name) like '%.%'
                  then lower(reverse(split_part(reverse(storage.filename(name)), '.', 1))) else '' end $$;

-- True when the object lies in the calling member's company folder.
create or replace function storage.in_caller_company(name text) returns boolean
    language sql stable parallel safe
as $$ select app.current_company_id() is not null
             and split_part(name, '/', 1) = app.current_company_id()::text $$;

-- True when the object is one of the caller's own profile images (avatar, signature, stamp).
create or replace function storage.is_own_avatar(name text) returns boolean
    language sql stable parallel safe
as $$ select auth.uid() is not null
             and name ~ ('^((signatures|stamps)/)?' || auth.uid()::text || '\.[A-Za-z0-9]+$') $$;

alter table storage.buckets enable row level security;
alter table storage.objects enable row level security;
alter table storage.resumable_uploads enable row level security;

grant select on storage.buckets to anon, authenticated;
grant select, insert, update, delete on storage.objects to authenticated;
grant all on storage.buckets, storage.objects, storage.resumable_uploads to service_role;

drop policy if exists buckets_readable on storage.buckets;
create policy buckets_readable on storage.buckets for select using (true);

-- Company documents: every bucket but the two public ones, inside the caller's company folder.
drop policy if exists company_documents_select on storage.objects;
create policy company_documents_select on storage.objects for select to authenticated
    using (bucket_id not in ('avatars', 'company-logos') and storage.in_caller_company(name));
drop policy if exists company_documents_insert on storage.objects;
create policy company_documents_insert on storage.objects for insert to authenticated
    with check (bucket_id not in ('avatars', 'company-logos', 'driver_recovery_documents')
                and storage.in_caller_company(name));
drop policy if exists company_documents_update on storage.objects;
create policy company_documents_update on storage.objects for update to authenticated
    using (bucket_id not in ('avatars', 'company-logos', 'driver_recovery_documents')
           and storage.in_caller_company(name))
    with check (bucket_id not in ('avatars', 'company-logos', 'driver_recovery_documents')
                and storage.in_caller_company(name));
drop policy if exists company_documents_delete on storage.objects;
create policy company_documents_delete on storage.objects for delete to authenticated
    using (bucket_id not in ('avatars', 'company-logos', 'driver_recovery_documents')
           and storage.in_caller_company(name));

-- Profile images: each user only under their own id.
drop policy if exists avatars_own on storage.objects;
create policy avatars_own on storage.objects for all to authenticated
    using (bucket_id = 'avatars' and storage.is_own_avatar(name))
    with check (bucket_id = 'avatars' and storage.is_own_avatar(name));

-- Company logos: "<uid>/logo_<ms>.<ext>".
drop policy if exists company_logos_own on storage.objects;
create policy company_logos_own on storage.objects for all to authenticated
    using (bucket_id = 'company-logos' and split_part(name, '/', 1) = auth.uid()::text)
    with check (bucket_id = 'company-logos' and split_part(name, '/', 1) = auth.uid()::text);

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types) values
    ('invoice_files', 'invoice_files', false, null, null),
    ('invoices', 'invoices', false, null, null),
    ('truck_documents', 'truck_documents', false, null, null),
    ('worker-documents', 'worker-documents', false, null, null),
    ('work_order_documents', 'work_order_documents', false, null, null),
    ('cmr_photos', 'cmr_photos', false, null, null),
    ('driver_documents', 'driver_documents', false, null, null),
    ('driver_recovery_documents', 'driver_recovery_documents', false, null, null),
    ('payroll_files', 'payroll_files', false, null, null),
    ('recurring_invoice_templates', 'recurring_invoice_templates', false, null, null),
    ('tacho-files', 'tacho-files', false, null, null),
    ('invoice_custom_attachments', 'invoice_custom_attachments', false, null, null),
    ('trip_custom_attachments', 'trip_custom_attachments', false, null, null),
    ('company-logos', 'company-logos', true, 2097152, array['image/jpeg', 'image/png', 'image/gif']),
    ('avatars', 'avatars', true, 2097152, array['image/jpeg', 'image/png', 'image/gif'])
on conflict (id) do nothing;
