-- Company onboarding and the team: creating a company from its VAT number, invitations and their
-- acceptance, role changes and removals, and the platform administrators' review of VAT claims.
--
-- Every procedure decides itself who may call it; the client only hides controls. Memberships,
-- invitations and companies are never written by clients directly (their tables have no write
-- policies), only through these procedures.

-- A company created by self-service holds its VAT number as a claim until a platform
-- administrator approves it; companies set up otherwise are verified.
ALTER TABLE public.companies
    ADD COLUMN IF NOT EXISTS verification_status text NOT NULL DEFAULT 'verified',
    ADD COLUMN IF NOT EXISTS claimed_vat_number text,
    ADD COLUMN IF NOT EXISTS verification_reviewed_at timestamptz,
    ADD COLUMN IF NOT EXISTS verification_reviewed_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    ADD COLUMN IF NOT EXISTS verification_rejection_reason text;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint WHERE conname = 'companies_verification_status_check') THEN
    ALTER TABLE public.companies ADD CONSTRAINT companies_verification_status_check
        CHECK (verification_status IN ('verified', 'pending_vat_verification', 'rejected'));
  END IF;
END
$$;
CREATE INDEX IF NOT EXISTS companies_pending_verification_idx ON public.companies (created_at)
    WHERE verification_status = 'pending_vat_verification';

-- Platform administrators: written only by the service role (no policy lets anyone else in).
CREATE TABLE IF NOT EXISTS public.platform_admins (
    user_id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
    created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.platform_admins ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.platform_admins FROM anon, authenticated;

-- The caller's membership row (all nulls without one).
CREATE OR REPLACE FUNCTION app.caller_membership() RETURNS public.company_members
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT m.* FROM public.company_members m WHERE m.user_id = auth.uid() LIMIT 1
$$;
REVOKE ALL ON FUNCTION app.caller_membership() FROM PUBLIC;

-- The e-mail address of the signed-in user as the accounts table holds it (not the token's copy,
-- which outlives an address change).
CREATE OR REPLACE FUNCTION app.caller_email() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT u.email FROM auth.users u WHERE u.id = auth.uid()
$$;
REVOKE ALL ON FUNCTION app.caller_email() FROM PUBLIC;

-- Links the user's profile to the company, creating the profile when the user has none yet.
CREATE OR REPLACE FUNCTION app.link_profile_to_company(target_user uuid, company uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  INSERT INTO public.profiles (id, name, company_id)
  SELECT u.id,
         coalesce(nullif(btrim(u.raw_user_meta_data ->> 'name'), ''), nullif(split_part(u.email, '@', 1), ''), 'User'),
         company
  FROM auth.users u WHERE u.id = target_user
  ON CONFLICT (id) DO UPDATE SET company_id = EXCLUDED.company_id, updated_at = now();
END
$$;
REVOKE ALL ON FUNCTION app.link_profile_to_company(uuid, uuid) FROM PUBLIC;

-- One company per user: takes the user's lock for the rest of the transaction, so that a second
-- join or creation of the same user waits for the first, and tells whether the user is still
-- without a company.
CREATE OR REPLACE FUNCTION app.lock_user_without_company(target uuid) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended('company_members:' || target::text, 0));
  RETURN NOT EXISTS (SELECT 1 FROM public.company_members m WHERE m.user_id = target);
END
$$;
REVOKE ALL ON FUNCTION app.lock_user_without_company(uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.is_platform_admin() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT auth.uid() IS NOT NULL AND EXISTS (SELECT 1 FROM public.platform_admins a WHERE a.user_id = auth.uid())
$$;

CREATE OR REPLACE FUNCTION public.create_company_with_owner_from_vat(p_vat_number text, p_company_name text,
                                                                     p_address text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  caller uuid := auth.uid();
  vat text := upper(regexp_replace(coalesce(p_vat_number, ''), '[^A-Za-z0-9]', '', 'g'));
  v_name text := btrim(coalesce(p_company_name, ''));
  v_company uuid;
BEGIN
  IF caller IS NULL THEN
    RETURN jsonb_build_object('success', false, 'error', 'Not authenticated');
  END IF;
  IF length(vat) < 3 THEN
    RETURN jsonb_build_object('success', false, 'error', 'VAT number is required');
  END IF;
  IF v_name = '' THEN
    RETURN jsonb_build_object('success', false, 'error', 'Company name is required');
  END IF;
  IF NOT app.lock_user_without_company(caller) THEN
    RETURN jsonb_build_object('success', false, 'error', 'You already belong to a company');
  END IF;

  INSERT INTO public.companies (name, address, claimed_vat_number, verification_status)
  VALUES (v_name, nullif(btrim(coalesce(p_address, '')), ''), vat, 'pending_vat_verification')
  RETURNING id INTO v_company;
  INSERT INTO public.company_members (company_id, user_id, role, joined_at)
  VALUES (v_company, caller, 'owner', app.now());
  PERFORM app.link_profile_to_company(caller, v_company);
  RETURN jsonb_build_object('success', true, 'company_id', v_company);
EXCEPTION WHEN unique_violation THEN
  RETURN jsonb_build_object('success', false, 'error', 'You already belong to a company');
END
$$;

CREATE OR REPLACE FUNCTION public.accept_invitation(p_invite_code text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  caller uuid := auth.uid();
  v_email text := app.caller_email();
  v_code text := upper(btrim(coalesce(p_invite_code, '')));
  invitation public.company_invitations;
BEGIN
  IF caller IS NULL THEN
    RETURN jsonb_build_object('success', false, 'error', 'Not authenticated');
  END IF;
  -- The row lock makes concurrent accepts of one code queue: the later one sees it accepted.
  SELECT * INTO invitation FROM public.company_invitations i WHERE i.invite_code = v_code FOR UPDATE;
  IF NOT FOUND THEN
    RETURN jsonb_build_object('success', false, 'error', 'Invalid invitation code');
  END IF;
  IF invitation.status <> 'pending' THEN
    RETURN jsonb_build_object('success', false, 'error', 'This invitation is no longer valid');
  END IF;
  IF invitation.expires_at <= app.now() THEN
    RETURN jsonb_build_object('success', false, 'error', 'This invitation has expired');
  END IF;
  IF coalesce(v_email, '') = '' OR lower(btrim(invitation.invited_email)) <> lower(btrim(v_email)) THEN
    RETURN jsonb_build_object('success', false, 'error', 'This invitation was sent to a different email address');
  END IF;
  IF NOT app.lock_user_without_company(caller) THEN
    RETURN jsonb_build_object('success', false, 'error', 'You already belong to a company');
  END IF;

  INSERT INTO public.company_members (company_id, user_id, role, invited_by, joined_at)
  VALUES (invitation.company_id, caller, invitation.role, invitation.invited_by, app.now());
  UPDATE public.company_invitations
  SET status = 'accepted', accepted_at = app.now(), accepted_by = caller
  WHERE id = invitation.id;
  PERFORM app.link_profile_to_company(caller, invitation.company_id);
  RETURN jsonb_build_object('success', true, 'company_id', invitation.company_id, 'role', invitation.role);
EXCEPTION WHEN unique_violation THEN
  RETURN jsonb_build_object('success', false, 'error', 'You already belong to a company');
END
$$;

-- Eight characters of A-Z and 0-9 from the server's strong random source (gen_random_uuid), bytes
-- past the last whole multiple of 36 dropped so that every character is equally likely.
CREATE OR REPLACE FUNCTION app.new_invite_code() RETURNS text
LANGUAGE plpgsql VOLATILE
SET search_path = ''
AS $$
DECLARE
  alphabet constant text := 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
  pool bytea := ''::bytea;
  result text := '';
  b integer;
  i integer := 0;
BEGIN
  WHILE length(result) < 8 LOOP
    IF i >= length(pool) THEN
      pool := pg_catalog.uuid_send(pg_catalog.gen_random_uuid());
      i := 0;
    END IF;
    b := get_byte(pool, i);
    i := i + 1;
    -- Bytes 6 and 8 of a version 4 UUID carry fixed bits.
    CONTINUE WHEN i IN (7, 9) OR b >= 252;
    result := result || substr(alphabet, (b % 36) + 1, 1);
  END LOOP;
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION app.new_invite_code() FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.create_company_invitation(p_email text, p_role text,
                                                           p_expires_in_days integer DEFAULT 7) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.caller_membership();
  v_email text := btrim(coalesce(p_email, ''));
  new_role text := lower(btrim(coalesce(p_role, '')));
  created public.company_invitations;
BEGIN
  IF auth.uid() IS NULL THEN
    RETURN jsonb_build_object('success', false, 'error', 'Not authenticated');
  END IF;
  IF me.id IS NULL OR me.role NOT IN ('owner', 'admin') THEN
    RETURN jsonb_build_object('success', false, 'error', 'Only owners and admins can invite team members');
  END IF;
  IF new_role NOT IN ('admin', 'member') THEN
    RETURN jsonb_build_object('success', false, 'error', 'Invitations can be sent only for the roles admin and member');
  END IF;
  IF v_email !~ '^[^@\s]+@[^@\s]+$' THEN
    RETURN jsonb_build_object('success', false, 'error', 'Enter a valid email address');
  END IF;
  IF p_expires_in_days IS NULL OR p_expires_in_days < 1 OR p_expires_in_days > 365 THEN
    RETURN jsonb_build_object('success', false, 'error', 'The invitation must expire in 1 to 365 days');
  END IF;
  IF EXISTS (SELECT 1 FROM public.company_members m JOIN auth.users u ON u.id = m.user_id
             WHERE m.company_id = me.company_id AND lower(u.email) = lower(v_email)) THEN
    RETURN jsonb_build_object('success', false, 'error', 'This person is already a member of the company');
  END IF;
  IF EXISTS (SELECT 1 FROM public.company_invitations i
             WHERE i.company_id = me.company_id AND lower(i.invited_email) = lower(v_email)
               AND i.status = 'pending' AND i.expires_at > app.now()) THEN
    RETURN jsonb_build_object('success', false, 'error', 'A pending invitation for this email already exists');
  END IF;

  LOOP
    BEGIN
      INSERT INTO public.company_invitations (company_id, invited_email, invite_code, role, invited_by, expires_at)
      VALUES (me.company_id, v_email, app.new_invite_code(), new_role, auth.uid(),
              app.now() + make_interval(days => p_expires_in_days))
      RETURNING * INTO created;
      EXIT;
    EXCEPTION WHEN unique_violation THEN
      -- Another invitation holds this code: draw again.
    END;
  END LOOP;
  RETURN jsonb_build_object('success', true, 'invitation_id', created.id, 'invite_code', created.invite_code,
                            'expires_at', to_char(created.expires_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'));
END
$$;

-- Refusals of the three procedures below are raised: their callers do not read the reply, so a
-- reply saying "no" would pass for success.
CREATE OR REPLACE FUNCTION app.require_owner_or_admin() RETURNS public.company_members
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.caller_membership();
BEGIN
  IF me.id IS NULL OR me.role NOT IN ('owner', 'admin') THEN
    RAISE EXCEPTION 'Only owners and admins can manage the team' USING ERRCODE = '42501';
  END IF;
  RETURN me;
END
$$;
REVOKE ALL ON FUNCTION app.require_owner_or_admin() FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.revoke_company_invitation(p_invitation_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.require_owner_or_admin();
BEGIN
  UPDATE public.company_invitations i SET status = 'revoked'
  WHERE i.id = p_invitation_id AND i.company_id = me.company_id AND i.status = 'pending';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Invitation not found or no longer pending' USING ERRCODE = 'P0002';
  END IF;
  RETURN jsonb_build_object('success', true);
END
$$;

-- The target membership of the caller's company that the caller may act on: never an owner,
-- never the caller's own row.
CREATE OR REPLACE FUNCTION app.manageable_member(me public.company_members, target uuid) RETURNS public.company_members
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  target_member public.company_members;
BEGIN
  SELECT * INTO target_member FROM public.company_members m WHERE m.id = target AND m.company_id = me.company_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Team member not found' USING ERRCODE = 'P0002';
  END IF;
  IF target_member.user_id = me.user_id THEN
    RAISE EXCEPTION 'You cannot change your own membership' USING ERRCODE = '42501';
  END IF;
  IF target_member.role = 'owner' THEN
    RAISE EXCEPTION 'The company owner cannot be changed or removed' USING ERRCODE = '42501';
  END IF;
  RETURN target_member;
END
$$;
REVOKE ALL ON FUNCTION app.manageable_member(public.company_members, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.remove_company_member(p_member_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.require_owner_or_admin();
  target_member public.company_members := app.manageable_member(me, p_member_id);
BEGIN
  DELETE FROM public.company_members m WHERE m.id = target_member.id;
  UPDATE public.profiles p SET company_id = NULL WHERE p.id = target_member.user_id AND p.company_id = target_member.company_id;
  RETURN jsonb_build_object('success', true);
END
$$;

CREATE OR REPLACE FUNCTION public.update_company_member_role(p_member_id uuid, p_role text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.require_owner_or_admin();
  target_member public.company_members := app.manageable_member(me, p_member_id);
  new_role text := lower(btrim(coalesce(p_role, '')));
BEGIN
  IF new_role = 'owner' THEN
    RAISE EXCEPTION 'The owner role cannot be given to a member' USING ERRCODE = '42501';
  END IF;
  IF new_role NOT IN ('admin', 'member', 'driver') THEN
    RAISE EXCEPTION 'Unknown role: %', left(p_role, 40) USING ERRCODE = '22023';
  END IF;
  UPDATE public.company_members m SET role = new_role WHERE m.id = target_member.id;
  RETURN jsonb_build_object('success', true);
END
$$;

CREATE OR REPLACE FUNCTION public.list_pending_company_verifications() RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NOT public.is_platform_admin() THEN
    RETURN jsonb_build_object('success', false, 'error', 'Only platform administrators can review company claims');
  END IF;
  RETURN jsonb_build_object('success', true, 'claims', coalesce((
    SELECT jsonb_agg(jsonb_build_object(
             'company_id', c.id,
             'company_name', c.name,
             'claimed_vat_number', c.claimed_vat_number,
             'address', c.address,
             'verification_status', c.verification_status,
             'created_at', to_char(c.created_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
             'owner_name', o.name,
             'owner_email', o.email) ORDER BY c.created_at, c.id)
    FROM public.companies c
    LEFT JOIN LATERAL (
      SELECT p.name, u.email FROM public.company_members m
      JOIN auth.users u ON u.id = m.user_id
      LEFT JOIN public.profiles p ON p.id = m.user_id
      WHERE m.company_id = c.id AND m.role = 'owner'
      ORDER BY m.joined_at LIMIT 1) o ON true
    WHERE c.verification_status = 'pending_vat_verification'), '[]'::jsonb));
END
$$;

CREATE OR REPLACE FUNCTION app.review_company_claim(target uuid, verdict text, reason text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NOT public.is_platform_admin() THEN
    RETURN jsonb_build_object('success', false, 'error', 'Only platform administrators can review company claims');
  END IF;
  UPDATE public.companies c
  SET verification_status = verdict,
      vat_number = CASE WHEN verdict = 'verified' THEN c.claimed_vat_number ELSE c.vat_number END,
      verification_rejection_reason = reason,
      verification_reviewed_at = app.now(),
      verification_reviewed_by = auth.uid()
  WHERE c.id = target AND c.verification_status = 'pending_vat_verification';
  IF NOT FOUND THEN
    RETURN jsonb_build_object('success', false, 'error', 'No pending claim for this company');
  END IF;
  RETURN jsonb_build_object('success', true);
END
$$;
REVOKE ALL ON FUNCTION app.review_company_claim(uuid, text, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.approve_company_vat_claim(p_company_id uuid) RETURNS jsonb
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT app.review_company_claim(p_company_id, 'verified', NULL)
$$;

CREATE OR REPLACE FUNCTION public.reject_company_vat_claim(p_company_id uuid, p_reason text) RETURNS jsonb
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT app.review_company_claim(p_company_id, 'rejected', coalesce(p_reason, ''))
$$;

REVOKE ALL ON FUNCTION public.is_platform_admin(), public.create_company_with_owner_from_vat(text, text, text),
    public.accept_invitation(text), public.create_company_invitation(text, text, integer),
    public.revoke_company_invitation(uuid), public.remove_company_member(uuid),
    public.update_company_member_role(uuid, text), public.list_pending_company_verifications(),
    public.approve_company_vat_claim(uuid), public.reject_company_vat_claim(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.is_platform_admin(), public.create_company_with_owner_from_vat(text, text, text),
    public.accept_invitation(text), public.create_company_invitation(text, text, integer),
    public.revoke_company_invitation(uuid), public.remove_company_member(uuid),
    public.update_company_member_role(uuid, text), public.list_pending_company_verifications(),
    public.approve_company_vat_claim(uuid), public.reject_company_vat_claim(uuid, text)
    TO authenticated, service_role;

-- Membership changes reach the signed-in user's access gate (a removed member goes back to
-- onboarding); the row's own user always sees it, including its deletion.
SELECT realtime.publish('public.company_members');
