-- A driver's invitation to the driver app: the invite-driver server function records it on the
-- worker and mails an "invite" sign-in link; following that link ends here, where the worker
-- with a pending, unexpired invitation to the account's address is linked to the account and the
-- account becomes a driver of the worker's company. An account that already belongs to another
-- company is never moved or linked.

CREATE OR REPLACE FUNCTION app.after_email_link(p_user_id uuid, p_type text, p_now timestamptz)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  address text;
  pending record;
BEGIN
  IF p_type IS DISTINCT FROM 'invite' THEN
    RETURN;
  END IF;
  SELECT lower(u.email) INTO address FROM auth.users u WHERE u.id = p_user_id;
  IF address IS NULL THEN
    RETURN;
  END IF;
  SELECT w.id, w.company_id, w.driver_invited_by INTO pending
    FROM public.workers w
   WHERE lower(w.driver_account_email) = address AND w.user_id IS NULL AND w.driver_invite_expires_at > p_now
   ORDER BY w.driver_invited_at DESC NULLS LAST
   LIMIT 1;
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
REVOKE ALL ON FUNCTION app.after_email_link(uuid, text, timestamptz) FROM PUBLIC, anon, authenticated;
GRANT EXECUTE ON FUNCTION app.after_email_link(uuid, text, timestamptz) TO service_role;
