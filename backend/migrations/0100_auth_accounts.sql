-- Accounts, sessions, refresh tokens, PKCE flows and e-mail link tokens of the auth service.
-- Only the server's own role touches these tables; callers reach their data through /auth/v1.
-- Link tokens, refresh tokens and auth codes are stored as SHA-256 digests, never in the clear.

create schema if not exists auth;

create table if not exists auth.users (
    id uuid primary key default gen_random_uuid()
);

alter table auth.users
    add column if not exists aud text not null default 'authenticated',
    add column if not exists role text not null default 'authenticated',
    add column if not exists email text,
    add column if not exists encrypted_password text,
    add column if not exists email_confirmed_at timestamptz,
    add column if not exists invited_at timestamptz,
    add column if not exists confirmation_sent_at timestamptz,
    add column if not exists recovery_sent_at timestamptz,
    add column if not exists last_sign_in_at timestamptz,
    add column if not exists raw_app_meta_data jsonb not null
        default '{"provider":"email","providers":["email"]}'::jsonb,
    add column if not exists raw_user_meta_data jsonb not null default '{}'::jsonb,
    add column if not exists phone text,
    add column if not exists banned_until timestamptz,
    add column if not exists created_at timestamptz not null default now(),
    add column if not exists updated_at timestamptz not null default now(),
    add column if not exists is_anonymous boolean not null default false;


create table if not exists auth.sessions (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null references auth.users (id) on delete cascade,
    aal text not null default 'aal1',
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    refreshed_at timestamptz,
    -- How the session began ("password", "otp" for e-mail links); the access token's amr claim.
    auth_method text not null default 'password',
    user_agent text,
    ip text
);
create index if not exists sessions_user_id_idx on auth.sessions (user_id);

-- One row per issued refresh token. A refresh revokes the presented token and issues its child;
-- presenting a revoked token outside the grace window revokes the whole session.
create table if not exists auth.refresh_tokens (
    id bigserial primary key,
    token_hash text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    session_id uuid not null references auth.sessions (id) on delete cascade,
    parent_id bigint references auth.refresh_tokens (id) on delete set null,
    revoked boolean not null default false,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index if not exists refresh_tokens_session_idx on auth.refresh_tokens (session_id, revoked);
create index if not exists refresh_tokens_parent_idx on auth.refresh_tokens (parent_id);

-- A PKCE flow: the challenge given when the e-mail was requested, and the one-time auth code that
-- the e-mail link hands out for the verifier to redeem.
create table if not exists auth.flow_state (
    id uuid primary key default gen_random_uuid(),
    user_id uuid references auth.users (id) on delete cascade,
    code_challenge text not null,
    code_challenge_method text not null check (code_challenge_method in ('s256', 'plain')),
    authentication_method text not null check (authentication_method in ('signup', 'recovery', 'invite')),
    auth_code_hash text unique,
    auth_code_issued_at timestamptz,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- The tokens of e-mail links (confirmation, recovery, invitation).
create table if not exists auth.one_time_tokens (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null references auth.users (id) on delete cascade,
    token_type text not null check (token_type in ('confirmation', 'recovery', 'invite')),
    token_hash text not null unique,
    relates_to text not null,
    redirect_to text,
    flow_state_id uuid references auth.flow_state (id) on delete set null,
    created_at timestamptz not null default now(),
    expires_at timestamptz not null
);
create index if not exists one_time_tokens_user_idx on auth.one_time_tokens (user_id, token_type);

revoke all on auth.users, auth.sessions, auth.refresh_tokens, auth.flow_state, auth.one_time_tokens
    from public;

-- The auth service works as service_role; no other role reaches these tables.
grant usage on schema auth to service_role;
grant select, insert, update, delete on auth.users, auth.sessions, auth.refresh_tokens, auth.flow_state,
    auth.one_time_tokens to service_role;
grant usage on sequence auth.refresh_tokens_id_seq to service_role;

-- Instants in the auth API are UTC with microseconds and a "Z", whatever the session's zone.
create or replace function auth.iso_utc(t timestamptz) returns text
    language sql immutable parallel safe
as $$ select to_char(t at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"') $$;

-- The user object of the auth API (json keeps the key order).
create or replace function auth.user_json(u auth.users) returns json
    language sql stable parallel safe
as $$
select json_build_object(
    'id', u.id,
    'aud', u.aud,
    'role', u.role,
    'email', u.email,
    'email_confirmed_at', auth.iso_utc(u.email_confirmed_at),
    'phone', coalesce(u.phone, ''),
    'confirmation_sent_at', auth.iso_utc(u.confirmation_sent_at),
    'recovery_sent_at', auth.iso_utc(u.recovery_sent_at),
    'invited_at', auth.iso_utc(u.invited_at),
    'confirmed_at', auth.iso_utc(u.email_confirmed_at),
    'last_sign_in_at', auth.iso_utc(u.last_sign_in_at),
    'app_metadata', u.raw_app_meta_data,
    'user_metadata', u.raw_user_meta_data,
    'identities', json_build_array(json_build_object(
        'identity_id', u.id,
        'id', u.id,
        'user_id', u.id,
        'identity_data', json_build_object('email', u.email, 'email_verified', u.email_confirmed_at is not null,
                                           'phone_verified', false, 'sub', u.id),
        'provider', 'email',
        'last_sign_in_at', auth.iso_utc(u.last_sign_in_at),
        'created_at', auth.iso_utc(u.created_at),
        'updated_at', auth.iso_utc(u.updated_at),
        'email', u.email)),
    'created_at', auth.iso_utc(u.created_at),
    'updated_at', auth.iso_utc(u.updated_at),
    'is_anonymous', u.is_anonymous)
$$;
