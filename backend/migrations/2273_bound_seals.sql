-- Sealed copies name the company and the user they were sealed for, and the server's job refuses a
-- copy that names another. Copies stored before that name neither: they are marked here, taken
-- only from their own row, and sealed again bound the first time the job uses them. Any copy
-- stored from now on (a client's or the job's) clears the mark, so an unbound copy stored later
-- is refused.
ALTER TABLE public.recurring_invoice_delivery_seals ADD COLUMN IF NOT EXISTS legacy_unbound boolean NOT NULL DEFAULT false;
ALTER TABLE public.gmail_sender_seals ADD COLUMN IF NOT EXISTS legacy_unbound boolean NOT NULL DEFAULT false;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'recurring_invoice_delivery_seals_bound') THEN
    UPDATE public.recurring_invoice_delivery_seals SET legacy_unbound = true;
    UPDATE public.gmail_sender_seals SET legacy_unbound = true;
  END IF;
END
$$;

CREATE OR REPLACE FUNCTION app.clear_legacy_seal() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF TG_OP = 'INSERT' OR NEW.sealed IS DISTINCT FROM OLD.sealed THEN
    NEW.legacy_unbound := false;
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.clear_legacy_seal() FROM PUBLIC;

DROP TRIGGER IF EXISTS recurring_invoice_delivery_seals_bound ON public.recurring_invoice_delivery_seals;
CREATE TRIGGER recurring_invoice_delivery_seals_bound BEFORE INSERT OR UPDATE ON public.recurring_invoice_delivery_seals
    FOR EACH ROW EXECUTE FUNCTION app.clear_legacy_seal();
DROP TRIGGER IF EXISTS gmail_sender_seals_bound ON public.gmail_sender_seals;
CREATE TRIGGER gmail_sender_seals_bound BEFORE INSERT OR UPDATE ON public.gmail_sender_seals
    FOR EACH ROW EXECUTE FUNCTION app.clear_legacy_seal();
