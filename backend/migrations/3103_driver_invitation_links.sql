-- A driver-app invitation link belongs to the invitation it was mailed for. Its token carries the
-- inviting company and worker, and following it links that worker only, while the worker still
-- waits for the link's address. Picking "the newest pending invitation to this address in any
-- company" let another company capture the invitee: it could write an invitation of its own
-- onto one of its workers and have the invitee's link land there.
--
-- For the same reason the invitation columns of a worker are written by the invite-driver
-- server function alone: a member writing them over REST is refused.

ALTER TABLE auth.one_time_tokens ADD COLUMN IF NOT EXISTS context jsonb;
COMMENT ON COLUMN auth.one_time_tokens.context IS
    'What the link was mailed for (an invitation: {"company_id", "worker_id"}); handed to app.after_email_link';
-- Revoking a worker's driver access removes that worker's links, and only those.
CREATE INDEX IF NOT EXISTS one_time_tokens_worker_idx ON auth.one_time_tokens ((context ->> 'worker_id'))
    WHERE context IS NOT NULL;

-- Links mailed before this change carry no context and link no worker; the dispatcher resends.
DROP FUNCTION IF EXISTS app.after_email_link(uuid, text, timestamptz);

CREATE OR REPLACE FUNCTION app.after_email_link(p_user_id uuid, p_type text, p_now timestamptz, p_context jsonb)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  v_address text;
  v_worker uuid;
  v_company uuid;
  pending record;
BEGIN
  IF p_type IS DISTINCT FROM 'invite' OR jsonb_typeof(p_context) IS DISTINCT FROM 'object' THEN
    RETURN;
  END IF;
  v_worker := (p_context ->> 'worker_id')::uuid;
  v_company := (p_context ->> 'company_id')::uuid;
  SELECT lower(u.email) INTO v_address FROM auth.users u WHERE u.id = p_user_id;
  IF v_address IS NULL OR v_worker IS NULL OR v_company IS NULL THEN
    RETURN;
  END IF;
  SELECT w.id, w.company_id, w.driver_invited_by INTO pending
    FROM public.workers w
   WHERE w.id = v_worker AND w.company_id = v_company AND lower(w.driver_account_email) = v_address
     AND w.user_id IS NULL AND w.driver_invite_expires_at > p_now
   FOR UPDATE;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM public.company_members m WHERE m.user_id = p_user_id AND m.company_id <> pending.company_id) THEN
    RETURN;
  END IF;
  INSERT INTO public.company_members (company_id, user_id, role, invited_by)
  VALUES (pending.company_id, p_user_id, 'driver',
          (SELECT u.id FROM auth.users u WHERE u.id = pending.driver_invited_by))
  ON CONFLICT (user_id) DO NOTHING;
  UPDATE public.workers w
     SET user_id = p_user_id, driver_linked_at = p_now, updated_at = p_now
   WHERE w.id = pending.id;
END
$$;
REVOKE ALL ON FUNCTION app.after_email_link(uuid, text, timestamptz, jsonb) FROM PUBLIC, anon, authenticated;
GRANT EXECUTE ON FUNCTION app.after_email_link(uuid, text, timestamptz, jsonb) TO service_role;

-- Runs as the writing role (no SECURITY DEFINER): members writing through REST are
-- "authenticated"; the invite function works as service_role and the link hook as its owner.
CREATE OR REPLACE FUNCTION app.refuse_client_driver_invitation() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF current_user NOT IN ('authenticated', 'anon') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF NEW.driver_account_email IS NULL AND NEW.driver_invited_at IS NULL AND NEW.driver_invite_expires_at IS NULL
       AND NEW.driver_invited_by IS NULL AND NEW.driver_linked_at IS NULL THEN
      RETURN NEW;
    END IF;
  ELSIF (NEW.driver_account_email, NEW.driver_invited_at, NEW.driver_invite_expires_at, NEW.driver_invited_by,
         NEW.driver_linked_at)
        IS NOT DISTINCT FROM
        (OLD.driver_account_email, OLD.driver_invited_at, OLD.driver_invite_expires_at, OLD.driver_invited_by,
         OLD.driver_linked_at) THEN
    RETURN NEW;
  END IF;
  RAISE EXCEPTION 'A driver invitation is sent and removed through the invite-driver function only'
    USING ERRCODE = '42501';
END
$$;
REVOKE ALL ON FUNCTION app.refuse_client_driver_invitation() FROM PUBLIC;

DROP TRIGGER IF EXISTS workers_driver_invitation_guard ON public.workers;
CREATE TRIGGER workers_driver_invitation_guard
    BEFORE INSERT OR UPDATE ON public.workers
    FOR EACH ROW EXECUTE FUNCTION app.refuse_client_driver_invitation();
